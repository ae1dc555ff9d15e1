// Reading a table many times over: bookmarks, texts as views, and numbers as other programs
// write them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "support/test_support.h"

namespace tha::dbase {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// A table whose NUM field holds each text exactly as written, blank-padded on the right, as a
// numeric field of another program may hold it: written as text, then retyped N in the file.
void WriteNumbers(const fs::path& dir, const std::vector<std::string>& texts) {
  CreateTable(dir, "NUMEROS", {{"NUM", FieldKind::kText, 11, 0}});
  {
    Table table(dir, "NUMEROS.DBF");
    table.Open(OpenMode::kExclusive);
    for (const std::string& text : texts) {
      table.Append();
      table.SetText("NUM", text);
      table.Post();
    }
  }
  std::string bytes = test::ReadFile(dir / "NUMEROS.DBF");
  ASSERT_EQ(bytes[32 + 11], 'C');  // the first field descriptor's type letter
  bytes[32 + 11] = 'N';
  test::WriteFile(dir / "NUMEROS.DBF", bytes);
}

// What is not blank and not a whole number of 32 bits is damage: the read names the table, the
// field and the row (its record number), and shows the text as stored.
TEST(DbaseReading, NumericFieldsReadAsWholeNumbersWhateverTheirLayout) {
  struct Case {
    std::string stored;
    std::optional<int> integer;  // nothing: the read fails
    std::string text;
  };
  const std::vector<Case> cases = {
      {"7", 7, "7"},
      {"        -12", -12, "-12"},
      {"+5", 5, "5"},
      {"2147483647", 2147483647, "2147483647"},
      {"-2147483648", -2147483647 - 1, "-2147483648"},
      {"2147483648", {}, "2147483648"},
      {"99999999999", {}, "99999999999"},
      {"000000012", 12, "12"},
      {"-0", 0, "0"},
      {"1.0", 1, "1"},
      {"1.5", {}, "1.5"},
      {"", 0, ""},
      {"-", {}, "-"},
      {"1 2", {}, "1 2"},
      {"1x", {}, "1x"},
      {"  abc", {}, "abc"},
      // right-aligned as the format writes numbers, filling the field
      {"         42", 42, "42"},
      {"  123456789", 123456789, "123456789"},
      {" 1234567890", 1234567890, "1234567890"},
      {" 2147483648", {}, "2147483648"},
      {"       12-3", {}, "12-3"},
  };
  ScratchDir dir;
  std::vector<std::string> stored;
  for (const Case& c : cases) stored.push_back(c.stored);
  WriteNumbers(dir.path(), stored);

  Table table(dir.path(), "NUMEROS.DBF", "wwTableNumeros");
  table.Open(OpenMode::kShared);
  const std::size_t num = table.FieldIndex("NUM");
  std::string scratch;
  for (std::size_t row = 1; row <= cases.size(); ++row) {
    const Case& c = cases[row - 1];
    SCOPED_TRACE(c.stored);
    ASSERT_FALSE(table.Eof());
    if (c.integer) {
      EXPECT_EQ(table.IntegerAt(num), *c.integer);
    } else {
      try {
        table.IntegerAt(num);
        ADD_FAILURE() << "no error";
      } catch (const TableError& error) {
        EXPECT_EQ(error.what(), "wwTableNumeros: La tabla '" +
                                    files::PathText(dir / "NUMEROS.DBF") +
                                    "' está dañada: el campo 'NUM' de la fila " +
                                    std::to_string(row) + " tiene '" + c.text +
                                    "', que no es un número entero");
      }
    }
    EXPECT_EQ(table.TextAt(num), c.text);
    EXPECT_EQ(table.TextAt(num, scratch), c.text);
    table.Next();
  }
}

// A text field keeps what it holds up to its last byte that is neither a blank nor a zero, however
// wide the field and however the blanks and zeros that follow are mixed.
TEST(DbaseReading, TextsLoseOnlyTheBlanksAndZerosThatEndThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("AB") + std::string(18, ' '), "AB"},
      {std::string("AB \0 \0\0  \0\0 \0 \0 \0 \0", 20), "AB"},
      {std::string(20, ' '), ""},
      {std::string(20, '\0'), ""},
      // a no-break space is no blank
      {std::string(10, ' ') + "\xA0" + std::string(9, ' '), std::string(10, ' ') + "\xA0"},
      {"  a  b" + std::string(14, ' '), "  a  b"},
      {std::string(12, ' ') + "@" + std::string(7, ' '), std::string(12, ' ') + "@"},
      {std::string(19, ' ') + "z", std::string(19, ' ') + "z"},
  };
  ScratchDir dir;
  CreateTable(dir.path(), "TEXTOS", {{"T", FieldKind::kText, 20, 0}});
  {
    Table table(dir.path(), "TEXTOS.DBF");
    table.Open(OpenMode::kExclusive);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      table.Append();
      table.SetText("T", "?");
      table.Post();
    }
  }
  // The rows' bytes as another program may have left them.
  std::string bytes = test::ReadFile(dir.path() / "TEXTOS.DBF");
  const std::size_t first_row = bytes.size() - 1 - cases.size() * 21;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    bytes.replace(first_row + i * 21 + 1, 20, cases[i].first);
  }
  test::WriteFile(dir.path() / "TEXTOS.DBF", bytes);

  Table table(dir.path(), "TEXTOS.DBF");
  table.Open(OpenMode::kShared);
  std::string scratch;
  for (const auto& [stored, text] : cases) {
    ASSERT_FALSE(table.Eof());
    EXPECT_EQ(table.TextAt(0, scratch), text);
    EXPECT_EQ(table.AsText("T"), text);
    table.Next();
  }
}

TEST(DbaseReading, BookmarksReturnToTheirRowsInAnyOrder) {
  ScratchDir dir;
  CreateTable(dir.path(), "T", {{"CODIGO", FieldKind::kText, 6, 0}, {"N", FieldKind::kInteger}});
  {
    Table table(dir.path(), "T.DBF");
    table.Open(OpenMode::kExclusive);
    for (int i = 0; i < 5; ++i) {
      table.Append();
      table.SetText("CODIGO", "C" + std::to_string(i) + " ");
      table.SetInteger("N", i * 10);
      table.Post();
    }
  }
  Table table(dir.path(), "T.DBF");
  table.Open(OpenMode::kShared);
  const std::size_t codigo = table.FieldIndex("CODIGO");
  std::vector<std::size_t> places;
  for (table.First(); !table.Eof(); table.Next()) places.push_back(table.Position());
  ASSERT_EQ(places.size(), 5u);

  std::string scratch;
  for (int i = 4; i >= 0; --i) {
    table.MoveTo(places[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.TextAt(codigo, scratch), "C" + std::to_string(i));
    EXPECT_EQ(table.AsInteger("N"), i * 10);
  }
  table.Next();
  EXPECT_EQ(table.AsText("CODIGO"), "C1");  // the walk goes on from the row moved to
  EXPECT_THROW(table.MoveTo(5), TableError);
}

}  // namespace
}  // namespace tha::dbase
