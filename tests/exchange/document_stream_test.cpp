// A document written as it goes gives the bytes a save of the whole tree gives, and the same safe
// replacement of the target.
#include "exchange/document_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/exchange_document.h"
#include "support/test_support.h"

namespace tha {
namespace {

namespace fs = std::filesystem;

// One group of the written body: its `seq` and the Windows-1252 texts of its `dato` children.
struct Group {
  std::string seq;
  std::vector<std::string> texts;
};

// Every Windows-1252 byte but NUL, alone and inside a word; a NUL inside a text, after which the
// tree keeps nothing; empty texts; and enough groups to be written in several pieces.
std::vector<Group> Body() {
  std::vector<Group> groups;
  Group bytes{"BYTES", {}};
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    bytes.texts.push_back(std::string(1, c));
    bytes.texts.push_back("a" + std::string(1, c) + "z");
  }
  groups.push_back(bytes);
  groups.push_back({"EDGES", {"", std::string("ab\0cd", 5), std::string("\0x", 2), "a\r\nb"}});
  groups.push_back({"A&<>\"'\t\r\n\x01z", {}});  // escaped in an attribute; no children
  groups.push_back({"A\xC3\x91O \xE2\x82\xAC", {}});   // UTF-8 beyond ASCII in an attribute
  for (int n = 0; n < 4000; ++n) {
    groups.push_back({"ACTIVIDAD_" + std::to_string(n),
                      {"1", "", "A\xF1o", "U" + std::to_string(n), "08:30 & <12>"}});
  }
  return groups;
}

// The body added to the tree, as the export did before it wrote as it went.
void AppendToTree(pugi::xml_node parent, const std::vector<Group>& groups) {
  for (const Group& group : groups) {
    pugi::xml_node element = parent.append_child("grupo_datos");
    element.append_attribute("seq") = group.seq.c_str();
    for (const std::string& text : group.texts) {
      pugi::xml_node dato = element.append_child("dato");
      dato.append_attribute("nombre_dato") = "X";
      if (!text.empty()) dato.append_child(pugi::node_pcdata).set_value(ToXmlText(text).c_str());
    }
  }
}

void Write(MarkupWriter& out, const std::vector<Group>& groups) {
  const ElementStart dato("dato", "nombre_dato", "X");
  for (const Group& group : groups) {
    out.Open("grupo_datos");
    out.Attribute("seq", group.seq);
    for (const std::string& text : group.texts) out.TextElement(dato, text);
    out.Close();
  }
}

// A loaded document with a comment around the root and the group the body goes into.
std::string Input(const std::string& declaration, const std::string& group) {
  return declaration + "<!-- Aulexa \r\n -->\r\n<SERVICIO><BLOQUE_DATOS>" + group +
         "</BLOQUE_DATOS></SERVICIO>\r\n<?fin?>";
}

// The same in UTF-16 (little-endian, with its byte order mark); the input is ASCII.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

pugi::xml_node OpenGroup(ExchangeDocument& document) {
  return document.Xml().document_element().child("BLOQUE_DATOS").first_child();
}

TEST(StreamingSave, WritesTheBytesOfASaveOfTheWholeTree) {
  const std::vector<Group> body = Body();
  for (const std::string declaration : {"", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                        "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>",
                                        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>",
                                        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>",
                                        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"}) {
    const auto input = [&](const std::string& group) {
      const std::string text = Input(declaration, group);
      return declaration.find("UTF-16") == std::string::npos ? text : Utf16(text);
    };
    for (const std::string group : {"<grupo_datos seq=\"H\" registros=\"2\"/>",
                                    "<grupo_datos seq=\"H\"><dato nombre_dato=\"Y\">y</dato>"
                                    "</grupo_datos>"}) {
      SCOPED_TRACE(declaration + group);
      test::ScratchDir dir;
      ExchangeDocument whole = ExchangeDocument::Parse(input(group), "centro.xml");
      AppendToTree(OpenGroup(whole), body);
      whole.Save(dir / "entero.xml");

      ExchangeDocument streamed = ExchangeDocument::Parse(input(group), "centro.xml");
      StreamingSave save(streamed, OpenGroup(streamed), dir / "escrito.xml");
      Write(save.Markup(), body);
      save.Finish();

      const std::string expected = test::ReadFile(dir / "entero.xml");
      ASSERT_GT(expected.size(), std::size_t{1} << 19);  // written in several pieces
      EXPECT_EQ(test::ReadFile(dir / "escrito.xml"), expected);
    }
  }
}

TEST(StreamingSave, NothingWrittenGivesTheTreeAsItIs) {
  for (const std::string group :
       {"<grupo_datos seq=\"H\" registros=\"0\"/>",
        "<grupo_datos seq=\"H\"><dato nombre_dato=\"Y\"/></grupo_datos>"}) {
    test::ScratchDir dir;
    ExchangeDocument document = ExchangeDocument::Parse(Input("", group), "centro.xml");
    StreamingSave save(document, OpenGroup(document), dir / "escrito.xml");
    save.Finish();
    EXPECT_EQ(test::ReadFile(dir / "escrito.xml"), document.Serialize());
  }
}

TEST(StreamingSave, WithoutFinishTheTargetStaysAsItWasAndNothingIsLeft) {
  test::ScratchDir dir;
  const fs::path target = dir / "ResultadoHoradexcentro.xml";
  test::WriteFile(target, "una salida anterior");
  const auto before = test::Snapshot(dir.path());
  {
    ExchangeDocument document =
        ExchangeDocument::Parse(Input("", "<grupo_datos seq=\"H\"/>"), "centro.xml");
    StreamingSave save(document, OpenGroup(document), target);
    Write(save.Markup(), Body());  // several pieces already in the temporary file
  }
  EXPECT_EQ(test::Snapshot(dir.path()), before);
}

TEST(StreamingSave, AFileThatCannotBeWrittenIsNamed) {
  test::ScratchDir dir;
  const fs::path target = dir / "falta" / "salida.xml";
  ExchangeDocument document =
      ExchangeDocument::Parse(Input("", "<grupo_datos seq=\"H\"/>"), "centro.xml");
  StreamingSave save(document, OpenGroup(document), target);
  try {
    Write(save.Markup(), Body());
    save.Finish();
    FAIL() << "saved";
  } catch (const ExchangeError& error) {
    EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos) << error.what();
  }
  EXPECT_FALSE(fs::exists(dir / "falta"));
}

TEST(StreamingSave, AnAttributeThatIsNotUtf8FailsTheSaveAndLeavesNothing) {
  for (const std::string declaration :
       {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"}) {
    SCOPED_TRACE(declaration);
    test::ScratchDir dir;
    const fs::path target = dir / "salida.xml";
    try {
      ExchangeDocument document =
          ExchangeDocument::Parse(Input(declaration, "<grupo_datos seq=\"H\"/>"), "centro.xml");
      StreamingSave save(document, OpenGroup(document), target);
      Write(save.Markup(), {{"A\xE9", {"texto"}}});
      save.Finish();
      FAIL() << "saved";
    } catch (const ExchangeError& error) {
      const std::string what = error.what();
      EXPECT_NE(what.find(target.string()), std::string::npos) << what;
      EXPECT_NE(what.find("no es UTF-8"), std::string::npos) << what;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace tha
