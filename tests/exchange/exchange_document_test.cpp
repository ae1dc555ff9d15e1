/*
 * Checks how exchange XML is read from bytes or disk into a pugixml tree, how sections, records
 * and fields are picked out of it as Windows-1252 text, and how the tree is written back. The
 * tests follow that path in order: reading fields, input encodings, files that must be refused,
 * then saving. Most go through Parse, which gives the bytes a fixed file name that the expected
 * messages quote, while Load and Save are run in scratch directories. The round trips compare
 * saved bytes with the input, so a change in decoding, escaping or whitespace handling on either
 * side shows up here. Expected field values are Windows-1252 bytes, but text set directly in the
 * tree is UTF-8.
 */
#include "exchange/exchange_document.h"
#include "import/read_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tha {
namespace {

namespace fs = std::filesystem;

// The name passed here is the one the refusal tests look for in the messages, so changing it
// breaks them.
ExchangeDocument Parse(const std::string& bytes) {
  return ExchangeDocument::Parse(bytes, "centro.xml");
}

// Returns the message of the ExchangeError that parsing throws. Another kind of exception is not
// caught and fails the calling test.
std::string ParseError(const std::string& bytes) {
  try {
    Parse(bytes);
  } catch (const ExchangeError& error) {
    return error.what();
  }
  // ADD_FAILURE records the failure and goes on, which a function returning a value needs: FAIL
  // contains a plain return and compiles only in a void function. The empty text returned then
  // fails the caller's comparison as well.
  ADD_FAILURE() << "parsed without error: " << bytes;
  return {};
}

// Zero times gives an empty string.
std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Puts the byte order mark U+FEFF in front and splits each code unit into two bytes: the mark
// becomes FE FF in big-endian order and FF FE in little-endian. A character beyond U+FFFF is
// already two units in the input, so it comes out as four bytes. Callers that join two results
// must cut the first two bytes off the second, or a mark lands in the middle of the text.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : std::u16string(1, u'\xFEFF') + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// Little-endian without a byte order mark.
std::string Utf16LeWithoutMark(std::u16string_view text) { return Utf16(text, false).substr(2); }

// Builds the value a document read in a single-byte charset is expected to report; the name must
// be one that the charset lookup knows.
XmlEncoding SingleByte(std::string_view name) {
  return {XmlEncoding::Form::kSingleByte, FindSingleByteCharset(name)};
}

// Each field's text; its view, from the tree or through the scratch string, must read the same.
std::vector<std::string> Texts(const NodeList& fields) {
  // The scratch string is shared by all fields, and a view may point into it, so each view is
  // compared before the next call can overwrite it.
  std::vector<std::string> texts;
  std::string scratch;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    texts.push_back(FieldText(fields, i));
    EXPECT_EQ(FieldTextView(fields, i, scratch), texts.back()) << "field " << i;
  }
  return texts;
}

// ------------------------------------------------------------------------------------------------
// Reading sections, records and fields

// Whitespace and line breaks between elements as the platform writes them.
const char kCentro[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO modulo="CATALOGOS">
  <BLOQUE_DATOS>
    <grupo_datos seq="MATERIAS">
      <grupo_datos>
        <dato nombre_dato="X_OFERTAMATRIG">  10 </dato>
        <dato nombre_dato="X_MATERIAOMG">	101
        </dato>
        <dato nombre_dato="D_MATERIAOMG">Lengua</dato>
      </grupo_datos>
      <grupo_datos>
        <dato nombre_dato="X_OFERTAMATRIG">solo uno</dato>
      </grupo_datos>
      <grupo_datos>
        <dato>sin nombre</dato>
        <grupo_datos><dato>anidado</dato></grupo_datos>
        <dato nombre_datto="mal escrito"></dato>
        <dato nombre_dato="D_MATERIAOMG"><![CDATA[ Ciencias ]]>&amp; <b>Tecno</b>log&#237;a </dato>
      </grupo_datos>
    </grupo_datos>
    <grupo_datos seq="ACTIVIDADES">
      <grupo_datos><dato>A</dato><dato>1</dato></grupo_datos>
    </grupo_datos>
    <grupo_datos seq="MATERIAS">
      <grupo_datos><dato>20</dato><dato>201</dato></grupo_datos>
    </grupo_datos>
  </BLOQUE_DATOS>
</SERVICIO>
)";

// GoogleTest builds a new fixture object for each test, so each one parses its own copy of the
// sample and none sees another's changes.
class Reading : public testing::Test {
 protected:
  ExchangeDocument document = Parse(kCentro);
};

// Covers both ways a section can be absent: a loaded document without it, and a
// default-constructed document that has no root at all. Neither is an error.
TEST_F(Reading, MissingSectionReadsAsEmpty) {
  EXPECT_TRUE(SectionRecords(document, sections::kEmpleados).empty());
  EXPECT_TRUE(SectionRecords(ExchangeDocument(), sections::kMaterias).empty());
}

// The first MATERIAS block has three records and the second has one, so index 3 is the record
// starting with "20". The ACTIVIDADES block between them adds nothing to the list and keeps its
// own single record.
TEST_F(Reading, SectionNamedTwiceGivesTheRecordsOfBothInDocumentOrder) {
  const NodeList records = SectionRecords(document, sections::kMaterias);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(FieldText(RecordFields(records[0]), 0), "10");
  EXPECT_EQ(FieldText(RecordFields(records[3]), 0), "20");
  EXPECT_EQ(SectionRecords(document, sections::kActividades).size(), 1u);
}

// In the third record the nested group holds a fourth dato; the count stays 3 because only direct
// children are taken. The fourth record comes from the second MATERIAS block.
TEST_F(Reading, RecordFieldsAreTheDirectDatoChildrenOnly) {
  const NodeList records = SectionRecords(document, sections::kMaterias);
  std::vector<std::size_t> counts;
  for (const pugi::xml_node record : records) counts.push_back(RecordFields(record).size());
  EXPECT_EQ(counts, (std::vector<std::size_t>{3, 1, 3, 2}));
}

// Trimming removes tabs and line breaks as well as blanks: the raw second field is a tab, "101", a
// line break and eight spaces, and reads as "101". Index 3 is the first one past the end, and it
// reads as empty just as index 1000 does, so callers need no bounds check for short records.
TEST_F(Reading, FieldTextIsTrimmedAndMissingPositionsReadEmpty) {
  const NodeList records = SectionRecords(document, sections::kMaterias);
  const NodeList first = RecordFields(records[0]);
  EXPECT_EQ(Texts(first), (std::vector<std::string>{"10", "101", "Lengua"}));
  EXPECT_EQ(FieldText(first, 3), "");
  EXPECT_EQ(FieldText(first, 1000), "");
  EXPECT_EQ(RawFieldText(first, 0), "  10 ");
  EXPECT_EQ(RawFieldText(first, 1), "\t101\n        ");
  EXPECT_EQ(RawFieldText(first, 7), "");
}

// Positions count dato elements whatever their attributes say: one without a name and one with a
// misspelt attribute still take indexes 0 and 1, so the subject name stays at index 2. If the
// nested dato were counted, it would move to index 3.
TEST_F(Reading, NestedDatoAndFieldNamesShiftNoPosition) {
  const NodeList third = RecordFields(SectionRecords(document, sections::kMaterias)[2]);
  // CDATA, entities, character references and the text of child elements all count.
  EXPECT_EQ(Texts(third), (std::vector<std::string>{"sin nombre", "",
                                                    "Ciencias & Tecnolog\xED"
                                                    "a"}));
  // The raw text keeps the blank that opens the CDATA section and the one before the closing tag.
  // The literal is split after \xED because a hex escape takes in all the hex digits that follow
  // it, and the letter "a" is one.
  EXPECT_EQ(RawFieldText(third, 2),
            " Ciencias & Tecnolog\xED"
            "a ");
}

// A text before, between and inside child elements, in the file's order.
TEST(NodeTexts, JoinEveryTextInTheFilesOrder) {
  // In the second case the walk meets a, b, c, b, d in file order, including the text that follows
  // a closed child. Comments and processing instructions add nothing but do not cut the text
  // short, and line breaks and indentation around a child element leave no trace.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<d>uno</d>", "uno"},
      {"<d>a<b>b<c>c</c>b</b>d</d>", "abcbd"},
      {"<d><b>b</b>a</d>", "ba"},
      {"<d>a<!--x-->b<?p q?>c</d>", "abc"},
      {"<d>a<![CDATA[<b>]]>&amp;c</d>", "a<b>&c"},
      {"<d>\n  <b>b</b>\n</d>", "b"},
      {"<d/>", ""},
  };
  // RawFieldText has to agree with NodeText, so the same element is also wrapped in a list of one
  // and read as field 0.
  for (const auto& [xml, text] : cases) {
    const ExchangeDocument document = Parse(xml);
    const pugi::xml_node d = document.Xml().document_element();
    EXPECT_EQ(NodeText(d), text) << xml;
    EXPECT_EQ(RawFieldText(NodeList{d}, 0), text) << xml;
  }
}

// If the indentation made text nodes, the block's first child would be one of them, and so would
// the sibling after the MATERIAS group. As it is, that sibling is the ACTIVIDADES group, whose two
// fields join to "A1".
TEST_F(Reading, WhitespaceBetweenElementsFormsNoNodes) {
  const pugi::xml_node block = document.Xml().child("SERVICIO").child("BLOQUE_DATOS");
  EXPECT_EQ(block.first_child().type(), pugi::node_element);
  EXPECT_EQ(NodeText(block.child("grupo_datos").next_sibling()), "A1");
}

// The path opens a predicate and never closes it, so it is not valid XPath. The document is empty,
// which shows that a bad path is reported and not taken for a missing section.
TEST(SectionPaths, AnInvalidPathIsAnErrorNamingIt) {
  try {
    SectionRecords(ExchangeDocument(), "/SERVICIO[");
    FAIL() << "no error";
  } catch (const ExchangeError& error) {
    EXPECT_NE(std::string(error.what()).find("'/SERVICIO['"), std::string::npos) << error.what();
  }
}

// ------------------------------------------------------------------------------------------------
// Input encodings

TEST(InputEncodings, EachIsReadIntoWindows1252Values) {
  // The encoding is checked along with the text, since two encodings can give the same values for
  // a sample while a later save would write different bytes.
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;  // Windows-1252
    XmlEncoding encoding;
  };
  // The euro sign becomes byte 0x80 and the omega, which Windows-1252 lacks, becomes "?". The
  // UTF-16 text adds an emoji stored as two code units; it must give one "?" and not two, hence
  // the "? ?" at the end of those expected values.
  const std::string body = "<SERVICIO><dato>Espa\xC3\xB1ol \xE2\x82\xAC \xCE\xA9</dato></SERVICIO>";
  const std::u16string body16 = u"<SERVICIO><dato>Español € Ω 😀</dato></SERVICIO>";
  // The same value is expected with and without a byte order mark, so the encoding a document
  // reports does not record whether the input had one.
  const XmlEncoding utf8{XmlEncoding::Form::kUtf8};
  const XmlEncoding utf16le{XmlEncoding::Form::kUtf16LE};
  const XmlEncoding utf16be{XmlEncoding::Form::kUtf16BE};
  const std::vector<Case> cases = {
      {"UTF-8 without declaration", body, "Espa\xF1ol \x80 ?", utf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body,
       "Espa\xF1ol \x80 ?", utf8},
      {"UTF-8 with BOM, no declaration", "\xEF\xBB\xBF" + body, "Espa\xF1ol \x80 ?", utf8},
      {"UTF-16LE", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body16, false),
       "Espa\xF1ol \x80 ? ?", utf16le},
      {"UTF-16BE", Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body16, true),
       "Espa\xF1ol \x80 ? ?", utf16be},
      {"UTF-16LE named with its order",
       Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + body16, false),
       "Espa\xF1ol \x80 ? ?", utf16le},
      {"UTF-16BE named with its order",
       Utf16(u"<?xml version=\"1.0\" encoding=\"utf-16be\"?>" + body16, true),
       "Espa\xF1ol \x80 ? ?", utf16be},
      {"UTF-16LE without a mark",
       Utf16LeWithoutMark(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body16),
       "Espa\xF1ol \x80 ? ?", utf16le},
      {"ISO-8859-1",
       "<?xml version='1.0' encoding='ISO-8859-1'?><SERVICIO><dato>Espa\xF1ol \xA4 \x80</dato>"
       "</SERVICIO>",
       // 0x80 is a C1 control in Latin-1, not the euro sign of Windows-1252.
       "Espa\xF1ol \xA4 ?", SingleByte("ISO-8859-1")},
      {"windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><SERVICIO><dato>Espa\xF1ol \x80 \x9C"
       "</dato></SERVICIO>",
       "Espa\xF1ol \x80 \x9C", SingleByte("windows-1252")},
  };
  // SCOPED_TRACE adds the case's name to a failure, as the expected bytes alone would not tell
  // which input was being read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExchangeDocument document = Parse(c.bytes);
    EXPECT_EQ(NodeText(document.Xml().child("SERVICIO").child("dato")), c.expected);
    EXPECT_TRUE(document.Encoding() == c.encoding) << document.Encoding().Name();
  }
}

// What a school's file in a single-byte charset holds reads as the working tables' Windows-1252
// ("?" for a letter it lacks), and an unchanged document saves back to the very same bytes.
TEST(InputEncodings, SingleByteCharsetsAreReadAndSavedBackByteForByte) {
  // The declared name and the reported one are kept apart: "Latin5" is reported as ISO-8859-9, yet
  // the saved declaration must still say "Latin5".
  struct Case {
    std::string declared;
    std::string text;      // as the file has it
    std::string expected;  // Windows-1252
    std::string name;      // as messages name the charset
  };
  // The second US-ASCII case holds a character reference. It reads as the letter 0xE9, and as
  // US-ASCII has no such letter, the save must write &#233; again for the bytes to match. A
  // decimal reference is used because that is the form a save writes.
  const std::vector<Case> cases = {
      // € Š š in ISO-8859-15; 0x80, 0x8A and 0x9A in Windows-1252.
      {"ISO-8859-15", "Espa\xF1ol \xA4 \xA6\xA8", "Espa\xF1ol \x80 \x8A\x9A", "ISO-8859-15"},
      {"US-ASCII", "Lengua Castellana y Literatura", "Lengua Castellana y Literatura", "US-ASCII"},
      {"ascii", "Ingl&#233;s", "Ingl\xE9s", "US-ASCII"},
      // Łukasz, Gdańsk, Příliš: Polish and Czech letters Windows-1252 lacks.
      {"windows-1250", "\xA3ukasz Gda\xF1sk P\xF8\xEDli\x9A", "?ukasz Gda?sk P?\xEDli\x9A",
       "windows-1250"},
      // Αθήνα 2004 €
      {"ISO-8859-7", "\xC1\xE8\xDE\xED\xE1 2004 \xA4", "????? 2004 \x80", "ISO-8859-7"},
      // Москва
      {"CP1251", "\xCC\xEE\xF1\xEA\xE2\xE0", "??????", "windows-1251"},
      // İzmir, Çorum, Doğu
      {"Latin5", "\xDDzmir \xC7orum Do\xF0u", "?zmir \xC7orum Do?u", "ISO-8859-9"},
  };
  // Each text goes into an attribute and into an element, so the byte comparison covers both
  // places where a save has to encode and escape.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    // Written as a save writes: double quotes, nothing between the elements.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"" + c.declared +
                              "\"?><SERVICIO><grupo_datos><dato nombre_dato=\"" + c.text + "\">" +
                              c.text + "</dato></grupo_datos></SERVICIO>";
    const ExchangeDocument document = Parse(bytes);
    const NodeList fields = RecordFields(document.Xml().document_element().child("grupo_datos"));
    EXPECT_EQ(FieldText(fields, 0), c.expected);
    EXPECT_EQ(document.Encoding().Name(), c.name);
    EXPECT_EQ(document.Serialize(), bytes);
  }
}

// A single-byte document is decoded where its bytes lie, each letter past ASCII growing into two
// or three bytes of UTF-8 from the end backwards. Texts of random letters and lengths put those
// letters at every place in and across eight-byte words, at the start and the end of the text;
// read from memory or from disk, every one must save back to its own bytes.
TEST(InputEncodings, SingleByteTextsOfEveryShapeSaveBackByteForByte) {
  // The seed is fixed and the standard defines the output of mt19937, so a failing text comes up
  // again on the next run. Changing the order or number of random() calls changes all texts after
  // that point.
  test::ScratchDir dir;
  std::mt19937 random(2026);
  // Windows-1252 gives three bytes of UTF-8 for 0x80 to 0x9F, two for 0xA0 to 0xFF; 0x81, 0x8D,
  // 0x8F, 0x90 and 0x9D it lacks.
  std::string letters = "\t\nAz09 .;=_";
  // The loop variable is an int so that it can pass 0xFF and end the loop. The starting letters
  // leave out "<", "&" and ">", which a save may escape, and the carriage return, which would not
  // come back as the same byte.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) {
      letters += static_cast<char>(byte);
    }
  }
  for (const char* declared : {"windows-1252", "ISO-8859-15"}) {
    SCOPED_TRACE(declared);
    const std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + declared +
                             "\"?><SERVICIO>";
    std::string bytes = head;
    // Fields have 1 to 40 characters. In about one field in three, roughly three characters in
    // four are "x", which gives ASCII runs longer than a word broken by single letters from the
    // full set.
    for (int field = 0; field < 300; ++field) {
      std::string text;
      const std::size_t length = 1 + random() % 40;  // an empty one would save as <dato/>
      const bool plain_run = random() % 3 == 0;  // long ASCII runs between the others
      for (std::size_t i = 0; i < length; ++i) {
        text += plain_run && random() % 4 != 0 ? 'x' : letters[random() % letters.size()];
      }
      bytes += "<dato>" + text + "</dato>";
    }
    bytes += "</SERVICIO>";
    // A letter past ASCII right before the end, and none but them in the last field.
    bytes.insert(bytes.size() - std::string_view("</dato></SERVICIO>").size(), "\xE9\xFF\xE1");
    // Gives the offset of the first byte that differs. The overload with both ends stops at the
    // shorter text, so if one is the beginning of the other the result is the shorter length. The
    // lambda refers to bytes and must be defined while that text is in its final form or before it
    // is used.
    const auto first_difference = [&](const std::string& saved) {
      return std::mismatch(saved.begin(), saved.end(), bytes.begin(), bytes.end()).first -
             saved.begin();
    };
    // EXPECT_TRUE with an offset keeps a failure readable; EXPECT_EQ would print both texts in
    // full, thousands of bytes of mostly non-ASCII letters.
    const std::string parsed = Parse(bytes).Serialize();
    EXPECT_TRUE(parsed == bytes) << "differs from byte " << first_difference(parsed);
    // The same bytes go through Load too, since reading from disk must give the same document as
    // parsing from memory.
    test::WriteFile(dir / "centro.xml", bytes);
    const std::string loaded = ExchangeDocument::Load(dir / "centro.xml").Serialize();
    EXPECT_TRUE(loaded == bytes) << "differs from byte " << first_difference(loaded);
  }
}

// Both differing letter case and aliases must lead to one reported name, as with "LATIN1" and
// "ISO-8859-1". The rest of the document is plain ASCII, so only the declared name can decide the
// outcome.
TEST(InputEncodings, EncodingNamesAreFoundWhateverTheirCase) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"utf-8", "UTF-8"},
      {"Utf8", "UTF-8"},
      {"LATIN1", "ISO-8859-1"},
      {"iso_8859-15", "ISO-8859-15"},
      {"Latin-9", "ISO-8859-15"},
      {"CP1250", "windows-1250"},
      {"WINDOWS-1252", "windows-1252"},
      {"ascii", "US-ASCII"},
      {"Us-Ascii", "US-ASCII"},
      {"iso646-us", "US-ASCII"},
      {"iso-8859-11", "ISO-8859-11"},
  };
  for (const auto& [declared, name] : names) {
    const ExchangeDocument document =
        Parse("<?xml version=\"1.0\" encoding=\"" + declared + "\"?><SERVICIO/>");
    EXPECT_EQ(document.Encoding().Name(), name) << declared;
  }
}

// The tree holds UTF-8 after loading, but the declaration must go on naming the file's own
// encoding. ASSERT_EQ ends the test if the first node is something else, as its attributes would
// then just read as empty.
TEST(InputEncodings, TheDeclarationStaysAsLoaded) {
  const ExchangeDocument document =
      Parse("<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?><SERVICIO/>");
  const pugi::xml_node declaration = document.Xml().first_child();
  ASSERT_EQ(declaration.type(), pugi::node_declaration);
  EXPECT_STREQ(declaration.attribute("encoding").value(), "windows-1252");
  EXPECT_STREQ(declaration.attribute("standalone").value(), "yes");
}

// ------------------------------------------------------------------------------------------------
// Files that must not load

TEST(Refused, EachBadFileGivesItsOwnMessageNamingTheFile) {
  // Each part must appear somewhere in the message; their order is not checked.
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> expected;  // parts of the message
  };
  // Starts with the end of the quoted file name, so finding this part also proves that the message
  // names the file.
  const std::string no_xml = "centro.xml' no es un XML bien formado: ";
  const std::vector<Case> cases = {
      {"unclosed element",
       "<SERVICIO>\n  <BLOQUE_DATOS>\n</SERVICIO>\n",
       {no_xml, "(línea 3, columna 3)."}},
      {"empty file", "", {no_xml, "falta el elemento raíz"}},
      {"only a declaration", "<?xml version=\"1.0\"?>\n", {no_xml, "falta el elemento raíz"}},
      {"cut off in a tag", "<SERVICIO><BLOQUE_DATOS><grupo_da", {no_xml, "(línea 1"}},
      {"two roots", "<SERVICIO/>\n<SERVICIO/>", {no_xml, "más de un elemento raíz", "línea 2"}},
      {"text after the root", "<SERVICIO/>basura", {no_xml, "texto fuera del elemento raíz"}},
      {"repeated attribute", "<SERVICIO a=\"1\" a=\"2\"/>", {no_xml, "'a' aparece dos veces"}},
      {"'<' in an attribute", "<SERVICIO a=\"<!--\"/>", {no_xml, "contiene '<'"}},
      // Each error where it stands, whether or not the text holds a reference, and before an
      // attribute given twice earlier in the file.
      {"'<' in an attribute after a repeated one",
       "<SERVICIO b=\"1\" b=\"2\">\n<dato a=\"x<y\"/></SERVICIO>",
       {no_xml, "contiene '<'", "(línea 2, columna 11)"}},
      {"'<' in an attribute beside a reference",
       "<SERVICIO>&amp;\n<dato a=\"x<y\"/></SERVICIO>",
       {no_xml, "contiene '<'", "(línea 2, columna 11)"}},
      {"'<' in an attribute after a good reference in another",
       "<SERVICIO c=\"&lt;\">\n<dato a='\"<'/></SERVICIO>",
       {no_xml, "contiene '<'", "(línea 2, columna 11)"}},
      {"control character", "<SERVICIO>a\x01</SERVICIO>", {no_xml, "U+0001", "columna 12"}},
      {"declaration not first",
       "\n<?xml version=\"1.0\"?><SERVICIO/>",
       {no_xml, "al principio del archivo"}},
      {"malformed declaration", "<?xml version=1.0?><SERVICIO/>", {no_xml, "declaración XML"}},
      {"undeclared entity",
       "<SERVICIO>\n<dato>a&nbsp;b</dato></SERVICIO>",
       {no_xml, "entidad no declarada '&nbsp;'", "(línea 2, columna 8)"}},
      {"undeclared entity in an attribute",
       "<SERVICIO a=\"&euro;\"/>",
       {no_xml, "entidad no declarada '&euro;'"}},
      {"bare ampersand", "<SERVICIO>Lengua & Literatura</SERVICIO>", {no_xml, "'&'"}},
      {"reference to NUL", "<SERVICIO>&#0;</SERVICIO>", {no_xml, "'&#0;' no es válida"}},
      {"reference to a surrogate", "<SERVICIO>&#xD800;</SERVICIO>", {no_xml, "'&#xD800;'"}},
      {"DOCTYPE with entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE SERVICIO [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
       "<SERVICIO>&e;</SERVICIO>",
       {"centro.xml' contiene una declaración de tipo de documento (DOCTYPE), que no se admite",
        "(línea 2, columna 1)"}},
      {"DOCTYPE without subset", "<!DOCTYPE SERVICIO><SERVICIO/>", {"DOCTYPE"}},
      {"invalid UTF-8 without declaration",
       "<SERVICIO>\nEspa\xF1ol</SERVICIO>",
       {"centro.xml' contiene bytes no válidos para la codificación UTF-8 en el byte 15 (línea 2, "
        "columna 5)."}},
      {"Latin-1 declared as UTF-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO>\xE1</SERVICIO>",
       {"no válidos para la codificación UTF-8 en el byte 48"}},
      {"overlong UTF-8",
       "<SERVICIO>\xC0\xBC</SERVICIO>",
       {"no válidos para la codificación UTF-8 en el byte 10"}},
      {"UTF-8 after a BOM", "\xEF\xBB\xBF<SERVICIO>\xFF</SERVICIO>", {"en el byte 13"}},
      {"UTF-16 cut in half",
       Utf16(u"<SERVICIO/>", false) + "x",
       {"no válidos para la codificación UTF-16"}},
      {"UTF-16 lone surrogate",
       Utf16(u"<SERVICIO>", true) + std::string("\xD8\x00", 2) +
           Utf16(u"</SERVICIO>", true).substr(2),
       {"no válidos para la codificación UTF-16 en el byte 22"}},
      {"8-bit file declared UTF-16",
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><SERVICIO/>",
       {"declara la codificación 'UTF-16' pero no está escrito en UTF-16."}},
      {"unknown encoding",
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><SERVICIO/>",
       {"centro.xml' declara la codificación 'KOI8-R', que no se admite (se admiten UTF-8, UTF-16, "
        "US-ASCII, ISO-8859-1 a ISO-8859-16 y windows-1250 a windows-1258)."}},
      {"a byte windows-1250 leaves undefined",
       "<?xml version=\"1.0\" encoding=\"windows-1250\"?><SERVICIO>\x81</SERVICIO>",
       {"centro.xml' contiene bytes no válidos para la codificación windows-1250 en el byte 55 "
        "(línea 1, columna 56)."}},
      {"a byte ISO-8859-7 leaves undefined",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?><SERVICIO>\xAE</SERVICIO>",
       {"no válidos para la codificación ISO-8859-7 en el byte 53"}},
      {"a letter in US-ASCII",
       "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n<SERVICIO>Espa\xF1ol</SERVICIO>",
       {"no válidos para la codificación US-ASCII en el byte 56 (línea 2, columna 15)."}},
      {"UTF-8 mark on a file declaring ISO-8859-1",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SERVICIO>\xE1</SERVICIO>",
       {"El archivo 'centro.xml' declara la codificación 'ISO-8859-1' pero empieza con la marca de "
        "orden de bytes de UTF-8."}},
      {"UTF-8 mark on a file declaring US-ASCII",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"US-ASCII\"?><SERVICIO/>",
       {"declara la codificación 'US-ASCII' pero empieza con la marca de orden de bytes de "
        "UTF-8."}},
      {"UTF-16 mark on a file declaring UTF-8",
       Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO/>", false),
       {"centro.xml' declara la codificación 'UTF-8' pero empieza con la marca de orden de bytes "
        "de UTF-16LE."}},
      {"UTF-16 mark on a file declaring windows-1252",
       Utf16(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><SERVICIO/>", true),
       {"declara la codificación 'windows-1252' pero empieza con la marca de orden de bytes de "
        "UTF-16BE."}},
      {"UTF-16 mark of the other byte order",
       Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><SERVICIO/>", false),
       {"declara la codificación 'UTF-16BE' pero empieza con la marca de orden de bytes de "
        "UTF-16LE."}},
      {"UTF-16 without a mark declaring ISO-8859-15",
       Utf16LeWithoutMark(u"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><SERVICIO/>"),
       {"declara la codificación 'ISO-8859-15' pero está escrito en UTF-16LE."}},
      {"UTF-32", std::string("\xFF\xFE\0\0<\0\0\0", 8), {"UTF-32"}},
  };
  // The loop goes on after a mismatch, so one run lists all the cases whose message has changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ParseError(c.bytes);
    for (const std::string& part : c.expected) {
      EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
}

// A file with more than one fault is refused for the first of: markup, the top level, a
// reference, a repeated attribute; positions count the characters as the file has them, before
// references and line ends are replaced.
TEST(Refused, TheFirstFaultIsNamedAtItsPlaceInTheFile) {
  const std::string no_xml = "El archivo 'centro.xml' no es un XML bien formado: ";
  // Whole messages are compared here. In the first case the undeclared entity stands at column 14,
  // but the wrong closing tag is reported, at column 25, where its name starts after "</". In the
  // third the reference at column 26 wins over the attribute repeated earlier. In the last two, a
  // CR LF pair counts as one line end, and references keep their full written length.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<SERVICIO><B>&foo;</B></SERVICI>",
       no_xml + "una etiqueta de cierre no corresponde a la de apertura, o falta (línea 1, "
                "columna 25)."},
      {"<SERVICIO>&foo;</SERVICIO><X/>",
       no_xml + "tiene más de un elemento raíz (línea 1, columna 28)."},
      {"<SERVICIO a=\"1\" a=\"2\"><B>&foo;</B></SERVICIO>",
       no_xml + "hace referencia a la entidad no declarada '&foo;' (línea 1, columna 26)."},
      {"<SERVICIO>\r\n<a t=\"&amp;&#233;\r\n\">&lt;&#233;\r\n</a>\r\n<b x=\"1\" x=\"2\"/>"
       "</SERVICIO>",
       no_xml + "el atributo 'x' aparece dos veces (línea 5, columna 2)."},
      {"<SERVICIO>\r\n<a>&amp;\xC3\xA9&#233;\r\n</a>\r\n<b>\r\n</c></SERVICIO>",
       no_xml + "una etiqueta de cierre no corresponde a la de apertura, o falta (línea 5, "
                "columna 3)."},
  };
  for (const auto& [bytes, message] : cases) EXPECT_EQ(ParseError(bytes), message) << bytes;
}

// A thousand levels below the root are allowed; a text is one level below its element and counts
// as deep as an element there would.
TEST(Refused, NestingBeyondAThousandLevelsIsNamedWhereItStarts) {
  // The root tag is 10 characters and the thousand "<a>" tags are 3000, so whatever follows starts
  // at column 3011. The columns expected below are worked out from that.
  const std::string open = "<SERVICIO>" + Repeated("<a>", 1000);  // the last <a> 1000 below
  const std::string close = Repeated("</a>", 1000) + "</SERVICIO>";
  const std::string too_deep =
      "El archivo 'centro.xml' tiene elementos anidados a más de 1000 niveles (línea 1, columna ";
  const std::string refused = "); no es un archivo de intercambio de Aulexa.";
  // The deepest element allowed is empty. With one level fewer there is room for a text, because
  // the text itself then sits at level 1000.
  EXPECT_NO_THROW(Parse(open + close));
  EXPECT_NO_THROW(Parse("<SERVICIO>" + Repeated("<a>", 999) + "texto" + Repeated("</a>", 999) +
                        "</SERVICIO>"));
  // A text is reported where it begins, column 3011. An element is reported at its name, one past
  // the "<", hence 3012 in the next check.
  EXPECT_EQ(ParseError(open + "texto" + close), too_deep + "3011" + refused);
  EXPECT_EQ(ParseError(open + "<b/>" + close), too_deep + "3012" + refused);
  // Whatever comes first below the deepest element is named: here the comment, the CDATA text.
  EXPECT_EQ(ParseError(open + "<!--c-->texto" + close), too_deep + "3015" + refused);
  // The position is that of the content and not of the opening mark: "<![CDATA[" is nine
  // characters, so 3011 becomes 3020. For the comment above, the four characters of "<!--" give
  // 3015.
  EXPECT_EQ(ParseError(open + "<![CDATA[x]]>texto" + close), too_deep + "3020" + refused);
}

// The second path is the scratch directory itself. On some platforms a directory can be opened
// like a file and only the read fails, so the error has to cover both steps.
TEST(Refused, MissingOrUnreadableFilesAreNamed) {
  test::ScratchDir dir;
  for (const fs::path& path : {dir / "no_existe.xml", dir.path()}) {
    try {
      ExchangeDocument::Load(path);
      FAIL() << path;
    } catch (const ExchangeError& error) {
      EXPECT_NE(std::string(error.what()).find("'" + path.string() + "'"), std::string::npos)
          << error.what();
    }
  }
}

TEST(Loading, ReadsAFileFromDisk) {
  test::ScratchDir dir;
  test::WriteFile(dir / "centro.xml", kCentro);
  const ExchangeDocument document = ExchangeDocument::Load(dir / "centro.xml");
  EXPECT_EQ(SectionRecords(document, sections::kMaterias).size(), 4u);
}

// ------------------------------------------------------------------------------------------------
// Saving

// What the export does: the loaded root goes, a new one is appended after what stays.
void ReplaceRoot(ExchangeDocument& document, const std::string& utf8_text) {
  // The text must be UTF-8, as pugixml keeps it; Windows-1252 text has to go through ToXmlText
  // first. Nodes beside the old root stay, so a declaration and a comment before it end up ahead
  // of the new root.
  pugi::xml_document& xml = document.Xml();
  xml.remove_child(xml.document_element());
  pugi::xml_node root = xml.append_child("SERVICIO");
  root.append_attribute("autor").set_value(utf8_text.c_str());
  root.append_child("dato").text().set(utf8_text.c_str());
}

TEST(Saving, KeepsTheDeclarationAndWritesItsEncoding) {
  // The expected bytes are in the encoding the input declares, and they serve twice: as the result
  // of the save and as the input for reading back.
  struct Case {
    std::string name;
    std::string input;
    std::string expected;
  };
  // A ñ, a € and an Ω: Latin-1 lacks the last two, Windows-1252 and ISO-8859-15 the last,
  // ISO-8859-7 the first, windows-1250 the first and the last, US-ASCII all three.
  const std::string text = "\xC3\xB1\xE2\x82\xAC\xCE\xA9";
  // A character the charset lacks is written as a decimal reference: the euro sign U+20AC as
  // &#8364; and the omega U+03A9 as &#937;. The declared name keeps its spelling, such as
  // "iso-8859-15", but single quotes around it become double and line breaks between top-level
  // nodes go. In the last case nothing in the file would name UTF-16, and the output is UTF-8
  // without a mark.
  const std::vector<Case> cases = {
      {"ISO-8859-1",
       "<?xml version='1.0' encoding='ISO-8859-1'?>\n<!-- Aulexa -->\n<SERVICIO><x>\xE1</x>"
       "</SERVICIO>\n",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- Aulexa -->"
       "<SERVICIO autor=\"\xF1&#8364;&#937;\"><dato>\xF1&#8364;&#937;</dato></SERVICIO>"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
       "<SERVICIO autor=\"\xF1\x80&#937;\"><dato>\xF1\x80&#937;</dato></SERVICIO>"},
      {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"iso-8859-15\"?><SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"iso-8859-15\"?>"
       "<SERVICIO autor=\"\xF1\xA4&#937;\"><dato>\xF1\xA4&#937;</dato></SERVICIO>"},
      {"ISO-8859-7", "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?><SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>"
       "<SERVICIO autor=\"&#241;\xA4\xD9\"><dato>&#241;\xA4\xD9</dato></SERVICIO>"},
      {"windows-1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"windows-1250\"?>"
       "<SERVICIO autor=\"&#241;\x80&#937;\"><dato>&#241;\x80&#937;</dato></SERVICIO>"},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"
       "<SERVICIO autor=\"&#241;&#8364;&#937;\"><dato>&#241;&#8364;&#937;</dato></SERVICIO>"},
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO autor=\"" + text + "\"><dato>" + text +
           "</dato></SERVICIO>"},
      {"no declaration, read from UTF-16", Utf16(u"<SERVICIO/>", true),
       "<SERVICIO autor=\"" + text + "\"><dato>" + text + "</dato></SERVICIO>"},
  };
  // Reading the expected bytes back is a check on the table as well as on the code: a wrong byte
  // written there would not give the original text again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeDocument document = Parse(c.input);
    ReplaceRoot(document, text);
    EXPECT_EQ(document.Serialize(), c.expected);
    // What is written reads back as what was put in.
    const ExchangeDocument written = Parse(c.expected);
    const pugi::xml_node root = written.Xml().document_element();
    EXPECT_EQ(std::string(root.attribute("autor").value()), text);
    EXPECT_EQ(std::string(root.child("dato").text().get()), text);
  }
}

// The declaration says only "UTF-16", so the byte order has to come from what was loaded. The line
// break after the root in the input forms no node and is missing from the output.
TEST(Saving, Utf16IsWrittenWithAByteOrderMarkInTheLoadedOrder) {
  for (const bool big_endian : {false, true}) {
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><SERVICIO>€😀</SERVICIO>";
    const std::string input = Utf16(text + u"\r\n", big_endian);
    EXPECT_EQ(Parse(input).Serialize(), Utf16(text, big_endian));
  }
}

// An XML reader turns a raw CR LF into a single LF, so the text would come back as "a\nb" if the
// carriage return were written as it is; it has to be written as a character reference. The two
// declarations cover a UTF-8 save and a single-byte one.
TEST(Saving, ACarriageReturnInTextSurvivesAReload) {
  for (const std::string declaration : {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"}) {
    ExchangeDocument document = Parse(declaration + "<SERVICIO/>");
    document.Xml().document_element().text().set("a\r\nb");
    const ExchangeDocument again = Parse(document.Serialize());
    EXPECT_STREQ(again.Xml().document_element().text().get(), "a\r\nb");
  }
}

// References are not recognised inside a comment: &#8364; there would be read back as those seven
// characters. With no way to write the euro sign, the save must fail and not lose it silently.
TEST(Saving, ACharacterThatCannotBeReferencedIsAnErrorNotAQuestionMark) {
  for (const std::string encoding : {"ISO-8859-1", "US-ASCII"}) {
    ExchangeDocument document =
        Parse("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><SERVICIO/>");
    document.Xml().append_child(pugi::node_comment).set_value("\xE2\x82\xAC");
    try {
      document.Serialize();
      // FAIL would return from the test here and leave the second encoding untried.
      ADD_FAILURE() << "no error";
    } catch (const ExchangeError& error) {
      EXPECT_EQ(std::string(error.what()), "El carácter U+20AC no se puede escribir en " +
                                               encoding +
                                               " fuera de un texto o del valor de un atributo.");
    }
  }
}

TEST(Saving, WritesTheFileAndReplacesAnOldOne) {
  test::ScratchDir dir;
  const fs::path target = dir / "ResultadoHoradexcentro.xml";
  // The old file is longer than the new one, so writing over it without cutting it would leave old
  // bytes at the end and fail the comparison.
  test::WriteFile(target, "old contents that are longer than the new document");
  ExchangeDocument document = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SERVICIO/>");
  // The byte 0x80 becomes the euro sign in the tree, which Latin-1 lacks, so the save to disk also
  // has to write a reference.
  ReplaceRoot(document, ToXmlText("A\xF1o \x80"));
  document.Save(target);
  EXPECT_EQ(test::ReadFile(target), document.Serialize());
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);  // no temporary file left
}

TEST(Saving, AFailedSaveLeavesTheOldOutputAndNoTemporaryFile) {
  test::ScratchDir dir;
  test::WriteFile(dir / "centro.xml", "<SERVICIO/>");
  // The target directory is given a file inside, which would show up as missing if a save cleared
  // the target before renaming onto it.
  fs::create_directory(dir / "carpeta");
  test::WriteFile(dir / "carpeta" / "dentro.txt", "keep");
  // Taken before the first attempt and compared after each one, so whatever a failed save leaves
  // behind or changes is seen at once.
  const auto before = test::Snapshot(dir.path());
  const ExchangeDocument document = Parse("<SERVICIO/>");

  // A parent "directory" that is a file: the temporary file cannot even be made. A target that is
  // a directory: the temporary file is written whole, and the final rename fails.
  for (const fs::path& target : {dir / "centro.xml" / "salida.xml", dir / "carpeta"}) {
    SCOPED_TRACE(target.string());
    try {
      document.Save(target);
      ADD_FAILURE() << "saved";
    } catch (const ExchangeError& error) {
      // The user has to see the path that was asked for, so it is the target that must be quoted,
      // whichever step failed.
      EXPECT_NE(std::string(error.what()).find("'" + target.string() + "'"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(test::Snapshot(dir.path()), before);
    EXPECT_TRUE(fs::is_directory(dir / "carpeta"));
    EXPECT_EQ(test::ReadFile(dir / "carpeta" / "dentro.txt"), "keep");
    // Counts the entries directly in the scratch directory, which must still be centro.xml and
    // carpeta. A temporary file left beside the target would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

}  // namespace
}  // namespace tha
