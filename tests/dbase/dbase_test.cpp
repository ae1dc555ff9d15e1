// The table layer as the steps use it: creating, appending, walking, reading, filtering, ordering,
// locking, and refusing files that are not tables.
#include "dbase/dbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "run/working_tables.h"
#include "support/test_support.h"

namespace tha::dbase {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// The fields of the round-trip table: one of every kind the layer creates.
const std::vector<FieldSpec> kEveryKind{
    {"NOMBRE", FieldKind::kText, 10, 0},   {"NUM", FieldKind::kInteger, 11, 0},
    {"HORAS", FieldKind::kFloat, 19, 4},   {"PRECIO", FieldKind::kFloat, 8, 2},
    {"ACTIVO", FieldKind::kLogical, 1, 0},
};

// Opens a table in one expression and hands it back open. The lock taken by Open goes with the
// returned object and lasts until that object is closed or destroyed, so a test that needs the
// file free again puts the table in an inner block. What Open throws passes through, which lets
// ErrorOf wrap a call to this helper.
Table OpenTable(const fs::path& directory, const std::string& file,
                OpenMode mode = OpenMode::kShared, const std::string& component = {}) {
  Table table(directory, file, component);
  table.Open(mode);
  return table;
}

// Runs the action and turns its outcome into text, so that a test can compare whole messages. The
// "conversion: " prefix tells a ConversionError from a TableError, which comes back bare. An
// exception of another type is not caught and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TableError& error) {
    return error.what();
  } catch (const ConversionError& error) {
    return std::string("conversion: ") + error.what();
  }
  // Returned when nothing was thrown. It contains none of the Spanish fragments the tests search
  // for, so a call that wrongly succeeds fails those checks too.
  return "no error";
}

// Writes three rows through one Table and reads them through another, so the checks see what the
// file holds and not what the writer kept in memory. The rows are one with everything set, one
// with nothing set, and one with blanks and whole numbers at the edges of the rules.
TEST(DbaseTable, EveryKindRoundTripsWithCutAndBlankRules) {
  ScratchDir dir;
  CreateTable(dir.path(), "every", kEveryKind);
  {
    Table table = OpenTable(dir.path(), "EVERY.DBF");
    EXPECT_TRUE(table.Eof());
    table.Append();
    // Sixteen bytes, one to a character. The word up to the blank takes nine, so the tenth byte
    // kept by the cut is the blank itself, which reading then drops.
    table.SetText("NOMBRE", "Educaci\xF3n F\xEDsica");  // longer than 10: cut
    // The sign and ten digits are 11 characters, exactly the width of NUM.
    table.SetInteger("NUM", -2147483647);
    table.SetFloat("HORAS", 3.5);
    table.SetFloat("PRECIO", -0.126);
    table.SetLogical("ACTIVO", true);
    table.Post();
    table.Append();  // nothing set
    table.Post();
    table.Append();
    // The literal is split after \xF1 because a hex escape takes in every hex digit that follows:
    // joined up, the "a" of "ana" would become part of the escape.
    table.SetText("NOMBRE", "  Ma\xF1" "ana   ");  // leading blanks kept, trailing ones dropped
    table.SetInteger("NUM", 42);
    table.SetFloat("HORAS", 2);
    // Text set into a numeric field is parsed as a number, with the blanks around it ignored. It
    // is read back below as "12.5", without the second decimal the field has room for.
    table.SetText("PRECIO", " 12.5 ");
    table.SetLogical("ACTIVO", false);
    table.Post();
    table.Close();
  }
  Table table = OpenTable(dir.path(), "EVERY.DBF");
  ASSERT_EQ(table.RecordCount(), 3u);

  EXPECT_EQ(table.AsText("NOMBRE"), "Educaci\xF3n");  // cut to 10, then the blank dropped
  EXPECT_EQ(table.AsInteger("NUM"), -2147483647);
  EXPECT_EQ(table.AsFloat("HORAS"), 3.5);
  // HORAS has four decimals, but the text form drops the zeros that end them: "3.5", not "3.5000".
  EXPECT_EQ(table.AsText("HORAS"), "3.5");
  EXPECT_EQ(table.AsFloat("PRECIO"), -0.13);  // two decimals, rounded
  EXPECT_TRUE(table.AsLogical("ACTIVO"));

  table.Next();
  EXPECT_EQ(table.AsText("NOMBRE"), "");
  EXPECT_EQ(table.AsInteger("NUM"), 0);
  EXPECT_EQ(table.AsFloat("HORAS"), 0);
  EXPECT_FALSE(table.AsLogical("ACTIVO"));
  // GetValue is where a field never set can be told from a stored zero: it gives kNull, while
  // AsInteger above gives 0 for the same blank field.
  EXPECT_EQ(table.GetValue(table.FieldIndex("NUM")).kind, Value::Kind::kNull);

  table.Next();
  EXPECT_EQ(table.AsText("NOMBRE"), "  Ma\xF1" "ana");
  EXPECT_EQ(table.AsText("NUM"), "42");
  EXPECT_EQ(table.AsText("HORAS"), "2");  // a whole number has no decimals as text
  EXPECT_EQ(table.AsText("PRECIO"), "12.5");
  EXPECT_FALSE(table.AsLogical("ACTIVO"));
  table.Next();
  EXPECT_TRUE(table.Eof());

  const std::vector<FieldInfo>& fields = table.Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[1].type, 'N');
  EXPECT_EQ(fields[1].length, 11);
  EXPECT_EQ(fields[2].length, 19);
  EXPECT_EQ(fields[2].decimals, 4);
  EXPECT_EQ(fields[4].type, 'L');
}

// Checks the file byte by byte at fixed offsets, without the reader, so that a mistake shared by
// the writer and the reader cannot hide. Row 0 sets ACTIVO and row 1 does not, which gives one
// logical of each value, and NUM is set in neither.
TEST(DbaseTable, WritesAStandardDbaseIIIFile) {
  ScratchDir dir;
  CreateTable(dir.path(), "every", kEveryKind);
  {
    Table table = OpenTable(dir.path(), "EVERY.DBF");
    for (int row = 0; row < 2; ++row) {
      table.Append();
      table.SetText("NOMBRE", "x");
      if (row == 0) table.SetLogical("ACTIVO", true);
      table.Post();
    }
  }  // closing by destruction writes too
  ASSERT_TRUE(fs::exists(dir / "EVERY.DBF"));  // the name upper-cased, ".DBF"
  const std::string bytes = ReadFile(dir / "EVERY.DBF");
  // A 32-byte file header, five descriptors of 32 bytes and the terminator: 193 bytes.
  const std::size_t header_length = 32 + 32 * 5 + 1;
  // The deletion flag and the five field widths: 50 bytes. With two rows and the end mark the file
  // is 193 + 100 + 1 = 294 bytes long.
  const std::size_t record_length = 1 + 10 + 11 + 19 + 8 + 1;
  ASSERT_EQ(bytes.size(), header_length + 2 * record_length + 1);
  EXPECT_EQ(bytes[0], 0x03);
  // Without the cast the check would fail from 2028 on wherever char is signed, because 128 would
  // read as a negative number.
  EXPECT_GE(static_cast<unsigned char>(bytes[1]), 120);  // years since 1900
  EXPECT_GE(bytes[2], 1);
  EXPECT_LE(bytes[2], 12);
  // The record count, 32 bits with the low byte first. The length is passed to the string because
  // the literal holds zeros, at which it would otherwise end.
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x02\x00\x00\x00", 4));
  // The header length, 16 bits with the low byte first: 193 is 0xC1 and 0x00. The casts keep 0xC1
  // from being taken as negative.
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]) + 256 * static_cast<unsigned char>(bytes[9]),
            static_cast<int>(header_length));
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]) + 256 * static_cast<unsigned char>(bytes[11]),
            static_cast<int>(record_length));
  EXPECT_EQ(bytes[28], 0x00);  // no production index
  EXPECT_EQ(bytes[29], 0x03);  // Windows ANSI
  // Descriptors: name, type letter at 11, length at 16 and decimals at 17.
  EXPECT_EQ(bytes.substr(32, 12), std::string("NOMBRE\0\0\0\0\0C", 12));
  EXPECT_EQ(bytes[32 + 16], 10);
  // HORAS is the third field, so its descriptor starts at 32 + 2 * 32 = 96. The seven bytes run
  // from the type letter over four zeros to the length, 0x13 = 19, and the decimals.
  EXPECT_EQ(bytes.substr(96 + 11, 7), std::string("N\0\0\0\0\x13\x04", 7));  // HORAS N(19,4)
  EXPECT_EQ(bytes[header_length - 1], 0x0D);
  EXPECT_EQ(bytes.back(), 0x1A);
  // A logical holds only T or F, also when never set.
  EXPECT_EQ(bytes[header_length + record_length - 1], 'T');
  // The last byte of row 1, whose ACTIVO was never set: F, not a blank.
  EXPECT_EQ(bytes[header_length + 2 * record_length - 1], 'F');
  // A numeric never set is blank.
  EXPECT_EQ(bytes.substr(header_length + 1 + 10, 11), std::string(11, ' '));
}

// Between Append and Post the getters read the row being built, but it is not counted yet:
// RecordCount goes from 0 to 1 only at Post. After Post that row stays the current one, so it can
// be read without moving.
TEST(DbaseTable, ReadsTheNewRowBeforeItIsPosted) {
  ScratchDir dir;
  CreateTable(dir.path(), "ASIGT", tables::Asigt());
  Table table = OpenTable(dir.path(), "ASIGT.DBF");
  table.Append();
  table.SetFloat("HORAS", 2.5);
  table.SetText("CASIG", "MAT");
  EXPECT_EQ(table.AsFloat("HORAS"), 2.5);
  EXPECT_EQ(table.AsText("CASIG"), "MAT");
  EXPECT_EQ(table.RecordCount(), 0u);
  table.Post();
  EXPECT_EQ(table.RecordCount(), 1u);
  EXPECT_FALSE(table.Eof());
  EXPECT_EQ(table.AsText("CASIG"), "MAT");
}

// Only Post makes a row part of the table. Closing with an appended row pending discards it
// without an error, so a caller that forgets the last Post loses that row.
TEST(DbaseTable, ARowNeverPostedIsDropped) {
  ScratchDir dir;
  CreateTable(dir.path(), "PERIODOS", tables::Periodos());
  {
    Table table = OpenTable(dir.path(), "PERIODOS.DBF");
    table.Append();
    table.SetText("CJORNADA", "J1");
    table.Post();
    table.Append();
    table.SetText("CJORNADA", "J2");
    table.Close();
  }
  Table table = OpenTable(dir.path(), "PERIODOS.DBF");
  EXPECT_EQ(table.RecordCount(), 1u);
  EXPECT_EQ(table.AsText("CJORNADA"), "J1");
}

TEST(DbaseTable, Diashorast2ReadsInOrdenOrderWithEqualKeysInRecordOrder) {
  ScratchDir dir;
  CreateTable(dir.path(), "DIASHORAST2", tables::Diashorast2(), {tables::kOrdenIndex});
  const std::vector<std::pair<std::string, int>> appended{
      {"14", 600}, {"11", 480}, {"13", 540}, {"21", 480}, {"12", 510}, {"22", 0}};
  // By ORDEN: 0, then 480 twice, 510, 540 and 600. The two rows with 480 keep the order in which
  // they were appended, "11" before "21", so the sort has to be stable.
  const std::vector<std::string> expected{"22", "11", "21", "12", "13", "14"};
  {
    Table table = OpenTable(dir.path(), "DIASHORAST2.DBF");
    for (const auto& [diho, orden] : appended) {
      table.Append();
      table.SetText("DIHO", diho);
      table.SetInteger("ORDEN", orden);
      table.Post();
    }
    // Ordered while still open, with the rows not yet written.
    table.SetIndexOrder("ORDEN");
    std::vector<std::string> walked;
    for (table.First(); !table.Eof(); table.Next()) walked.push_back(table.AsText("DIHO"));
    EXPECT_EQ(walked, expected);
    table.Close();
  }
  // Built by hand rather than with OpenTable, which would open the table before the order could be
  // set. The walk below does not call First: opening must already stand on the first row of the
  // order.
  Table table(dir.path(), "DIASHORAST2.DBF");
  table.SetIndexOrder("ORDEN");  // set before opening, as a component's property
  table.Open(OpenMode::kShared);
  std::vector<std::string> walked;
  for (; !table.Eof(); table.Next()) walked.push_back(table.AsText("DIHO"));
  EXPECT_EQ(walked, expected);
  table.SetIndexOrder("");
  EXPECT_EQ(table.AsText("DIHO"), "14");  // back to record order, at the first row
  // No index file, and no header flag claiming one.
  EXPECT_FALSE(files::FindFileIgnoringCase(dir.path(), "DIASHORAST2.MDX"));
  EXPECT_EQ(ReadFile(dir / "DIASHORAST2.DBF")[28], 0x00);
}

// Appends keys out of order while an index order is active. Each new row must take its sorted
// place and still be the current row after Post, wherever that place is.
TEST(DbaseTable, IndexOrderKeepsAPostedRowInItsPlace) {
  ScratchDir dir;
  CreateTable(dir.path(), "DIASHORAST2", tables::Diashorast2(), {tables::kOrdenIndex});
  Table table = OpenTable(dir.path(), "DIASHORAST2.DBF");
  table.SetIndexOrder("ORDEN");
  for (int orden : {300, 100, 200, 100}) {
    table.Append();
    table.SetInteger("ORDEN", orden);
    // The row being appended is not counted yet, so the suffix is its record number from 0: the
    // rows become 300-0, 100-1, 200-2 and 100-3. In the walk the suffix shows that equal keys stay
    // in record order, 100-1 before 100-3.
    table.SetText("DIHO", std::to_string(orden) + "-" + std::to_string(table.RecordCount()));
    table.Post();
    EXPECT_EQ(table.AsInteger("ORDEN"), orden);  // the posted row is the current one
  }
  std::vector<std::string> walked;
  for (table.First(); !table.Eof(); table.Next()) walked.push_back(table.AsText("DIHO"));
  EXPECT_EQ(walked, (std::vector<std::string>{"100-1", "100-3", "200-2", "300-0"}));
}

// The exact text for a field that is not there. A table with a component name puts that name and a
// colon in front, and one without gives the bare sentence. AsText and FieldIndex must agree on it.
TEST(DbaseTable, MissingFieldTexts) {
  ScratchDir dir;
  CreateTable(dir.path(), "SOLUC", {{"DIA", FieldKind::kInteger, 11, 0}});
  struct Case {
    std::string component;
    std::string field;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"", "PROF", "No se encuentra el campo 'PROF'"},
      {"wwTableSoluc", "PROF", "wwTableSoluc: No se encuentra el campo 'PROF'"},
      {"wwTableNIVELEX", "X_OFERTAMATRIG",
       "wwTableNIVELEX: No se encuentra el campo 'X_OFERTAMATRIG'"},
  };
  for (const Case& c : cases) {
    Table table = OpenTable(dir.path(), "SOLUC.DBF", OpenMode::kShared, c.component);
    EXPECT_EQ(ErrorOf([&] { table.AsText(c.field); }), c.expected);
    EXPECT_EQ(ErrorOf([&] { table.FieldIndex(c.field); }), c.expected);
    // HasField is the way to ask without an exception: it answers false for the same name that
    // makes FieldIndex throw.
    EXPECT_FALSE(table.HasField(c.field));
    EXPECT_TRUE(table.HasField("dia"));  // field names match whatever their case
  }
}

// A SOLUC as the timetable product writes it: numeric day and slot, text codes.
void MakeSoluc(const fs::path& dir,
               const std::vector<std::tuple<std::string, std::string, std::string>>& rows) {
  CreateTable(dir, "SOLUC",
              {{"PROF", FieldKind::kText, 4, 0},
               {"DIA", FieldKind::kFloat, 2, 0},
               {"HORA", FieldKind::kFloat, 2, 0},
               {"ASIG", FieldKind::kText, 4, 0}});
  Table table = OpenTable(dir, "SOLUC.DBF");
  for (const auto& [prof, dia, asig] : rows) {
    table.Append();
    table.SetText("PROF", prof);
    // DIA is numeric but is set as text so that a row can be given no day: "" leaves the field
    // blank, where a number would have to store something.
    table.SetText("DIA", dia);
    table.SetInteger("HORA", 3);
    table.SetText("ASIG", asig);
    table.Post();
  }
}

// A blank numeric field reads as 0 through AsInteger and AsFloat but as "" through AsText. A key
// joined from texts is therefore shorter for such a row: the second row's day and slot would give
// "3", not "03".
TEST(DbaseTable, NumericFieldsReadAsTextAndBlankDayReadsZero) {
  ScratchDir dir;
  MakeSoluc(dir.path(), {{"ANA", "2", "MAT"}, {"LUIS", "", "FIS"}});
  Table table = OpenTable(dir.path(), "soluc.dbf", OpenMode::kExclusive, "wwTableSoluc");
  EXPECT_EQ(table.AsText("DIA"), "2");
  EXPECT_EQ(table.AsText("DIA") + table.AsText("HORA"), "23");  // the day-and-slot key
  EXPECT_EQ(table.AsInteger("DIA"), 2);
  table.Next();
  EXPECT_EQ(table.AsInteger("DIA"), 0);
  EXPECT_EQ(table.AsText("DIA"), "");
  EXPECT_EQ(table.AsFloat("DIA"), 0);
}

// The filter compares the whole value and its case: "ANA" must match neither "ana" nor "ANAB",
// which only begins with it. The row O'B is there for the quote inside a filter's text.
TEST(DbaseTable, FilterShowsOnlyExactlyEqualRows) {
  ScratchDir dir;
  MakeSoluc(dir.path(), {{"ANA", "1", "MAT"},
                         {"O'B", "1", "FIS"},
                         {"ana", "2", "LEN"},
                         {"ANA", "3", "HIS"},
                         {"ANAB", "4", "QUI"}});
  Table table = OpenTable(dir.path(), "SOLUC.DBF", OpenMode::kExclusive, "wwTableSoluc");
  // Walks from wherever the table stands, without First. The first walk of each case therefore
  // also proves that turning the filter on moves to the first matching row, even though the walk
  // before it ended at Eof.
  auto walk = [&] {
    std::vector<std::string> subjects;
    for (; !table.Eof(); table.Next()) subjects.push_back(table.AsText("ASIG"));
    return subjects;
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"ANA", {"MAT", "HIS"}},
      {"O'B", {"FIS"}},
      {"ana", {"LEN"}},
      {"NADIE", {}},
  };
  for (const auto& [code, expected] : cases) {
    // Each case starts from an unfiltered table and turns filtering on anew, after its expression
    // is set.
    table.SetFiltered(false);
    table.SetFilter(FilterExpression("PROF", code));
    table.SetFiltered(true);
    EXPECT_EQ(walk(), expected) << code;
    table.First();
    EXPECT_EQ(walk(), expected) << code << " after First";
  }
  // A quote inside the value is doubled, so that it does not end the quoted text early.
  EXPECT_EQ(FilterExpression("PROF", "O'B"), "PROF= 'O''B'");
  // Turning the filter off goes back to the first of all the rows: the walk below counts five
  // although the last filtered walk had reached the end.
  table.SetFiltered(false);
  EXPECT_EQ(walk().size(), 5u);

  // The two mistakes surface at different moments. An expression without "=" is refused by
  // SetFilter itself, while a well-formed one that names an unknown field is accepted and fails
  // only when filtering is turned on.
  EXPECT_NE(ErrorOf([&] { table.SetFilter("PROF 'ANA'"); }).find("filtro"), std::string::npos);
  table.SetFilter("NOPROF= 'ANA'");
  EXPECT_EQ(ErrorOf([&] { table.SetFiltered(true); }),
            "wwTableSoluc: No se encuentra el campo 'NOPROF'");
}

// Locate moves to the first row whose field equals the number, and stays where it is when it finds
// none or meets a damaged value. The table is created at level 7 because X_OFERTAMATRIG has 14
// characters, too many for a dBase III name.
TEST(DbaseTable, LocateFindsTheFirstEqualWholeNumber) {
  ScratchDir dir;
  CreateTable(dir.path(), "NIVELEX",
              {{"X_OFERTAMATRIG", FieldKind::kInteger, 11, 0},
               {"NIVEL_ABREV", FieldKind::kText, 5, 0},
               {"CLAVE", FieldKind::kText, 10, 0}},
              {}, Level::kDbase7);
  {
    Table table = OpenTable(dir.path(), "NIVELEX.dbf");
    const std::vector<std::tuple<int, std::string, std::string>> rows{
        {1001, "ESO1", "7"}, {1002, "ESO2", " 1001 "}, {1001, "BACH", "x"}};
    for (const auto& [key, level, clave] : rows) {
      table.Append();
      table.SetInteger("X_OFERTAMATRIG", key);
      table.SetText("NIVEL_ABREV", level);
      table.SetText("CLAVE", clave);
      table.Post();
    }
  }
  Table table = OpenTable(dir.path(), "NIVELEX.dbf", OpenMode::kShared, "wwTableNIVELEX");
  EXPECT_TRUE(table.Locate("X_OFERTAMATRIG", 1002));
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO2");
  // The table stands on row 2 here, and 1001 is in rows 1 and 3. Landing on ESO1 shows that the
  // search starts at the first row and not after the current one.
  EXPECT_TRUE(table.Locate("X_OFERTAMATRIG", 1001));
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO1");  // the first one
  EXPECT_FALSE(table.Locate("X_OFERTAMATRIG", 100));
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO1");  // not found: stays put
  // CLAVE is text, and " 1001 " matches once its blanks are ignored. The search stops at row 2 and
  // so never meets the "x" in row 3, which the next search does.
  EXPECT_TRUE(table.Locate("CLAVE", 1001));  // a text field holding a whole number
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO2");
  // A row met on the way that holds no whole number is damage, not a row that differs.
  EXPECT_EQ(ErrorOf([&] { table.Locate("CLAVE", 5); }),
            "wwTableNIVELEX: La tabla '" + files::PathText(dir / "NIVELEX.DBF") +
                "' está dañada: el campo 'CLAVE' de la fila 3 tiene 'x', que no es un número "
                "entero");
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO2");  // stays put
}

TEST(DbaseTable, WholeNumbers) {
  // The smallest 32-bit value is written as a subtraction because 2147483648 by itself does not
  // fit an int. Blanks and tabs around the number, a plus sign and leading zeros are accepted.
  const std::vector<std::pair<std::string, int>> good{
      {"12", 12}, {" 12\t", 12}, {"+7", 7}, {"-3", -3}, {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1}, {"007", 7}};
  for (const auto& [text, value] : good) EXPECT_EQ(ParseWholeNumber(text), value) << text;
  // An empty text is an error here, unlike a blank numeric field, which reads as 0. The message
  // quotes the text as given, blanks included, but in UTF-8: the single byte \xF1 comes out as the
  // two-byte "ñ".
  const std::vector<std::pair<std::string, std::string>> bad{
      {"", "'' no es un valor entero válido"},
      {"12a", "'12a' no es un valor entero válido"},
      {" 1.5 ", "' 1.5 ' no es un valor entero válido"},
      {"2147483648", "'2147483648' no es un valor entero válido"},
      {"+-1", "'+-1' no es un valor entero válido"},
      {"Ma\xF1" "ana", "'Mañana' no es un valor entero válido"},
  };
  for (const auto& [text, message] : bad) {
    try {
      ParseWholeNumber(text);
      ADD_FAILURE() << text;
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// What counts is the value, not the type of the field: the text " 5" and the decimal 4.00 both
// read as integers, while "cinco" and 2.50 are reported as damage. The message shows the number as
// the file stores it, "2.50", not as AsText would give it, "2.5".
TEST(DbaseTable, ReadingAsIntegerNeedsAWholeNumber) {
  ScratchDir dir;
  CreateTable(dir.path(), "T", {{"TXT", FieldKind::kText, 8, 0}, {"NUM", FieldKind::kFloat, 8, 2}});
  {
    Table table = OpenTable(dir.path(), "T.DBF");
    for (const auto& [text, number] :
         std::vector<std::pair<std::string, double>>{{" 5", 4.0}, {"cinco", 2.5}}) {
      table.Append();
      table.SetText("TXT", text);
      table.SetFloat("NUM", number);
      table.Post();
    }
  }
  Table table = OpenTable(dir.path(), "T.DBF");
  EXPECT_EQ(table.AsInteger("TXT"), 5);
  EXPECT_EQ(table.AsInteger("NUM"), 4);
  EXPECT_EQ(table.AsText("NUM"), "4");
  table.Next();
  const std::string damaged = "La tabla '" + files::PathText(dir / "T.DBF") + "' está dañada: ";
  EXPECT_EQ(ErrorOf([&] { table.AsInteger("TXT"); }),
            damaged + "el campo 'TXT' de la fila 2 tiene 'cinco', que no es un número entero");
  EXPECT_EQ(ErrorOf([&] { table.AsInteger("NUM"); }),
            damaged + "el campo 'NUM' de la fila 2 tiene '2.50', que no es un número entero");
}

// A field read as a decimal or a logical that holds none is a damaged table, as one read as a
// whole number is; a text set into a number or logical field that is none is refused. Either way
// the message names the table, the field and the row.
TEST(DbaseTable, ConversionErrorsNameTheTableTheFieldAndTheRow) {
  ScratchDir dir;
  CreateTable(dir.path(), "T",
              {{"TXT", FieldKind::kText, 8, 0},
               {"NUM", FieldKind::kFloat, 8, 2},
               {"ACTIVO", FieldKind::kLogical, 1, 0}});
  {
    Table table = OpenTable(dir.path(), "T.DBF");
    // The blanks around the third text are there to be dropped: the messages below show 'quizá'
    // without them, and with its last letter in UTF-8.
    for (const std::string text : {"2.5", "cinco", " quiz\xE1 "}) {
      table.Append();
      table.SetText("TXT", text);
      table.Post();
    }
  }
  Table table = OpenTable(dir.path(), "T.DBF", OpenMode::kShared, "wwTableT");
  const std::string name = "'" + files::PathText(dir / "T.DBF") + "'";
  const std::string damaged = "wwTableT: La tabla " + name + " está dañada: el campo ";
  enum class Read { kDecimal, kLogical };
  struct ReadCase {
    std::size_t row;  // the record number, from 1
    std::string field;
    Read read;
    std::string message;
  };
  // The rows are visited as 2, 2, 3, 3, 1, so MoveTo has to go backwards as well, and the row in
  // the message must come from the current position rather than from a count of reads.
  const std::vector<ReadCase> reads{
      {2, "TXT", Read::kDecimal,
       damaged + "'TXT' de la fila 2 tiene 'cinco', que no es un valor de coma flotante válido"},
      {2, "TXT", Read::kLogical,
       damaged + "'TXT' de la fila 2 tiene 'cinco', que no es un valor lógico válido"},
      {3, "TXT", Read::kLogical,
       damaged + "'TXT' de la fila 3 tiene 'quizá', que no es un valor lógico válido"},
      {3, "TXT", Read::kDecimal,
       damaged + "'TXT' de la fila 3 tiene 'quizá', que no es un valor de coma flotante válido"},
      {1, "TXT", Read::kLogical,
       damaged + "'TXT' de la fila 1 tiene '2.5', que no es un valor lógico válido"},
  };
  for (const ReadCase& c : reads) {
    // MoveTo counts rows from 0, the messages from 1.
    table.MoveTo(c.row - 1);
    EXPECT_EQ(ErrorOf([&] {
                if (c.read == Read::kDecimal) {
                  table.AsFloat(c.field);
                } else {
                  table.AsLogical(c.field);
                }
              }),
              c.message);
  }
  table.MoveTo(0);
  EXPECT_EQ(table.AsFloat("TXT"), 2.5);  // the same row reads as the decimal it holds

  // The new row becomes the fourth.
  const std::string refused = "conversion: No se puede escribir en el campo ";
  // These calls are only stored here. They run after the Append below, since they need a row being
  // built to write into, and its number is 4 because the table holds three. Their errors are of
  // type ConversionError, hence the prefix from ErrorOf, where the reads above raise TableError.
  const std::vector<std::pair<std::function<void()>, std::string>> writes{
      {[&] { table.SetText("NUM", "doce"); },
       refused + "'NUM' de la fila 4 de la tabla " + name +
           ": 'doce' no es un valor de coma flotante válido"},
      {[&] { table.SetText("ACTIVO", "quiz\xE1"); },
       refused + "'ACTIVO' de la fila 4 de la tabla " + name +
           ": 'quizá' no es un valor lógico válido"},
  };
  table.Append();
  for (const auto& [write, message] : writes) EXPECT_EQ(ErrorOf(write), message);
}

// 1234.5 with two decimals is "1234.50", seven characters for a field of five, and the integer has
// twelve digits. Both must be refused rather than cut, since a cut number would be a different
// number. The row stays usable after the refusals: the last SetFloat writes into the same one.
TEST(DbaseTable, ValuesThatDoNotFitAreErrorsNotCorruption) {
  ScratchDir dir;
  CreateTable(dir.path(), "T", {{"NUM", FieldKind::kFloat, 5, 2}, {"ENT", FieldKind::kInteger}});
  Table table = OpenTable(dir.path(), "T.DBF");
  table.Append();
  EXPECT_NE(ErrorOf([&] { table.SetFloat("NUM", 1234.5); }).find("no cabe en el campo 'NUM'"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { table.SetInteger("ENT", 123456789012LL); }).find("no cabe"),
            std::string::npos);
  table.SetFloat("NUM", -0.001);  // rounds to zero: written without a sign
  EXPECT_EQ(table.AsText("NUM"), "0");
}

TEST(DbaseTable, CreateTableRefusesFieldsItCannotWrite) {
  ScratchDir dir;
  // In order: no fields at all, a name that is too long, a name that starts with a digit, a text
  // of length 0, two names that differ only in case, and a number 20 wide, one more than the 19
  // HORAS is created with above.
  const std::vector<std::vector<FieldSpec>> bad{
      {},
      {{"NOMBRE_LARGO", FieldKind::kText, 4, 0}},  // 12 characters in dBase III
      {{"1COD", FieldKind::kText, 4, 0}},
      {{"COD", FieldKind::kText, 0, 0}},
      {{"COD", FieldKind::kText, 4, 0}, {"cod", FieldKind::kText, 4, 0}},
      {{"NUM", FieldKind::kFloat, 20, 2}},
  };
  for (const auto& fields : bad) {
    EXPECT_NE(ErrorOf([&] { CreateTable(dir.path(), "MALA", fields); })
                  .find("No se puede crear la tabla"),
              std::string::npos);
  }
  EXPECT_NE(ErrorOf([&] {
              CreateTable(dir.path(), "MALA", tables::Diashorast(), {{"ORDEN", "ORDEN"}});
            }).find("ORDEN"),
            std::string::npos);
  // A refused creation must leave no file behind, under any spelling of the name.
  EXPECT_FALSE(files::FindFileIgnoringCase(dir.path(), "MALA.DBF"));
  // A missing directory is an error: CreateTable does not make it.
  EXPECT_NE(ErrorOf([&] { CreateTable(dir / "falta", "PROFT", tables::Proft()); })
                .find("no existe el directorio"),
            std::string::npos);
}

TEST(DbaseTable, Level7TablesHoldLongFieldNames) {
  ScratchDir dir;
  CreateTable(dir.path(), "NIVELEX",
              {{"X_OFERTAMATRIG", FieldKind::kInteger, 11, 0},
               {"NIVEL_ABREV", FieldKind::kText, 5, 0},
               {"ESTUDIO", FieldKind::kText, 40, 0}},
              {}, Level::kDbase7);
  const std::string bytes = ReadFile(dir / "NIVELEX.DBF");
  EXPECT_EQ(bytes[0], 0x04);
  // The level 7 layout: a 68-byte header, three descriptors of 48 bytes, the terminator and the
  // end mark, 214 bytes with no rows. It shares neither the 32-byte header nor the 32-byte
  // descriptors of dBase III.
  ASSERT_EQ(bytes.size(), 68u + 3 * 48 + 1 + 1);
  // The 14 characters of the name and the zero after them. The name has 32 bytes in the
  // descriptor, which is why the type letter checked next is at 68 + 32.
  EXPECT_EQ(bytes.substr(68, 15), std::string("X_OFERTAMATRIG\0", 15));
  EXPECT_EQ(bytes[68 + 32], 'N');
  Table table = OpenTable(dir.path(), "NIVELEX.DBF");
  EXPECT_EQ(table.Fields()[1].name, "NIVEL_ABREV");
  EXPECT_TRUE(table.Eof());
}

TEST(DbaseTable, OpeningFindsTheFileWhateverItsCase) {
  ScratchDir dir;
  CreateTable(dir.path(), "proft", tables::Proft());
  EXPECT_TRUE(fs::exists(dir / "PROFT.DBF"));
  for (const std::string name : {"PROFT.DBF", "proft.dbf", "Proft.Dbf"}) {
    Table table = OpenTable(dir.path(), name);
    // Path gives the name the file has on disk, not the spelling it was asked for by.
    EXPECT_EQ(table.Path().filename(), "PROFT.DBF");
  }
  // Creating again replaces every spelling of the table and its old production index.
  fs::rename(dir / "PROFT.DBF", dir / "proft.dbf");
  WriteFile(dir / "Proft.mdx", "an index of the old table");
  CreateTable(dir.path(), "PROFT", tables::Proft());
  // The listing must hold the new table alone: no old spelling, no index, and no temporary file
  // from the creation either.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"PROFT.DBF"});
}

TEST(DbaseTable, OpenErrorsNameTheTable) {
  ScratchDir dir;
  const std::string missing_dir = ErrorOf([&] { OpenTable(dir / "HTEMP", "PROFT.DBF"); });
  EXPECT_NE(missing_dir.find("no existe el directorio"), std::string::npos) << missing_dir;
  EXPECT_NE(missing_dir.find("PROFT.DBF"), std::string::npos) << missing_dir;
  const std::string missing_table = ErrorOf([&] { OpenTable(dir.path(), "PROFT.DBF"); });
  EXPECT_NE(missing_table.find("No existe la tabla"), std::string::npos) << missing_table;
  EXPECT_NE(missing_table.find("PROFT.DBF"), std::string::npos) << missing_table;
  // The constructor does not look for the file, so a Table for a missing one can be built. Using
  // it before Open is an error of its own.
  Table closed(dir.path(), "PROFT.DBF");
  EXPECT_NE(ErrorOf([&] { closed.First(); }).find("no está abierta"), std::string::npos);
}

// An exclusive opening keeps out every other one and also CreateTable, while shared openings admit
// each other but no exclusive one. The locks hold between two Table objects of the same process,
// which is what lets one test check them.
TEST(DbaseTable, LocksFollowTheOpenModes) {
  ScratchDir dir;
  CreateTable(dir.path(), "GRUPOST", tables::Grupost());
  const fs::path file = dir / "GRUPOST.DBF";
  auto in_use = [&](const std::string& message) {
    return message.find("está en uso") != std::string::npos &&
           message.find(file.string()) != std::string::npos;
  };
  {
    Table first = OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kExclusive);
    EXPECT_TRUE(in_use(ErrorOf([&] { OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kExclusive); })));
    EXPECT_TRUE(in_use(ErrorOf([&] { OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kShared); })));
    EXPECT_TRUE(in_use(ErrorOf([&] { CreateTable(dir.path(), "GRUPOST", tables::Grupost()); })));
    first.Open(OpenMode::kExclusive);  // opening an open table leaves it open
    EXPECT_TRUE(first.IsOpen());
  }
  {
    Table first = OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kShared);
    Table second = OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kShared);
    // The other spelling reaches the same file, so a change of case does not get round the lock.
    EXPECT_TRUE(in_use(ErrorOf([&] { OpenTable(dir.path(), "grupost.dbf", OpenMode::kExclusive); })));
    second.Close();
    first.Close();
  }
  // Succeeds only if both Close calls gave up their locks and the refused attempts above left none
  // behind.
  Table again = OpenTable(dir.path(), "GRUPOST.DBF", OpenMode::kExclusive);
  EXPECT_TRUE(again.IsOpen());
}

TEST(DbaseTable, AppendsGoAfterRowsWrittenMeanwhile) {
  ScratchDir dir;
  CreateTable(dir.path(), "AULAT", tables::Aulat());
  // Opened while the table is still empty. The other table then adds A1 and closes, so the record
  // count this one read at opening is out of date when it appends: its row must go after A1, not
  // over it.
  Table early = OpenTable(dir.path(), "AULAT.DBF");
  {
    Table other = OpenTable(dir.path(), "AULAT.DBF");
    other.Append();
    other.SetText("ABREV", "A1");
    other.Post();
  }
  early.Append();
  early.SetText("ABREV", "A2");
  early.Post();
  early.Close();
  Table table = OpenTable(dir.path(), "AULAT.DBF");
  std::vector<std::string> rooms;
  for (; !table.Eof(); table.Next()) rooms.push_back(table.AsText("ABREV"));
  EXPECT_EQ(rooms, (std::vector<std::string>{"A1", "A2"}));
}

// A table the caller wrote itself is created, replaced and opened by its exact name; a missing
// one is refused as a table found by any case is.
TEST(DbaseTable, ATableOfTheCallersOwnGoesByItsExactName) {
  ScratchDir dir;
  const std::vector<FieldSpec> fields = {{"COD", FieldKind::kText, 4, 0}};
  // Creates through the exact-name path. It is called twice, the second time over a table that
  // holds a row, so the count of 0 further down shows that the old content was replaced and not
  // kept.
  const auto create = [&] {
    CreateTable(dir.path(), "PROPIA", fields, {}, Level::kDbase3, files::Flush::kNow,
                FileName::kExact);
  };
  create();
  {
    Table table(dir.path(), "PROPIA.DBF", {}, files::Flush::kNow, FileName::kExact);
    table.Open(OpenMode::kExclusive);
    table.Append();
    table.SetText("COD", "A1");
    table.Post();
  }
  // A table created by its exact name is an ordinary one: the default lookup, which ignores case,
  // finds it too.
  EXPECT_EQ(OpenTable(dir.path(), "PROPIA.DBF").RecordCount(), 1u);
  create();  // replaces it
  Table table(dir.path(), "PROPIA.DBF", {}, files::Flush::kNow, FileName::kExact);
  table.Open(OpenMode::kShared);
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_EQ(table.Path(), dir / "PROPIA.DBF");
  Table missing(dir.path(), "OTRA.DBF", {}, files::Flush::kNow, FileName::kExact);
  EXPECT_EQ(ErrorOf([&] { missing.Open(OpenMode::kShared); }),
            "No existe la tabla '" + files::PathText(dir / "OTRA.DBF") + "'");
}

// A copied row starts as the row posted last, across the blocks the rows are kept in, and
// changing it leaves that row as it was; with nothing posted since opening it starts empty.
TEST(DbaseTable, AppendCopyStartsAsTheRowPostedLast) {
  ScratchDir dir;
  CreateTable(dir.path(), "T", {{"COD", FieldKind::kText, 6, 0}, {"NUM", FieldKind::kInteger}});
  constexpr int kRows = 30000;  // more rows than one block of appended rows holds
  {
    Table table = OpenTable(dir.path(), "T.DBF");
    // Nothing has been posted since opening, so this copy starts empty and NUM of row 0 stays
    // blank.
    table.AppendCopy();
    table.SetText("COD", "C0");
    table.Post();
    for (int i = 1; i < kRows; ++i) {
      table.AppendCopy();
      // NUM is set only in even rows. An odd row shows what it inherited from the row before, and
      // COD, changed in each row, shows that writing to the copy did not alter the row it came
      // from.
      if (i % 2 == 0) table.SetInteger("NUM", i);
      table.SetText("COD", "C" + std::to_string(i));
      table.Post();
    }
  }
  Table table = OpenTable(dir.path(), "T.DBF");
  // The file now holds 30000 rows, yet the copy is empty: it starts from the row posted through
  // this opening, not from the last row of the file.
  table.AppendCopy();
  EXPECT_EQ(table.AsText("COD"), "");
  EXPECT_EQ(table.AsText("NUM"), "");
  table.Post();
  table.Close();
  table.Open(OpenMode::kShared);
  int row = 0;
  // The bound on the row stops the walk before the blank row added above, which would not match
  // the pattern.
  for (; !table.Eof() && row < kRows; table.Next(), ++row) {
    ASSERT_EQ(table.AsText("COD"), "C" + std::to_string(row));
    // Row 3 gives 2, copied from row 2. Row 1 gives 0, which stands for a blank here because row 0
    // never had NUM set.
    const int num = row - row % 2;  // the even row's, copied into the odd row after it
    ASSERT_EQ(table.AsText("NUM"), num == 0 ? "" : std::to_string(num)) << row;
  }
  // Without this, a table that ended early would pass, since the loop would just stop.
  EXPECT_EQ(row, kRows);
}

// ---- Files that are not tables the layer reads ----

std::string ValidTableBytes() {
  ScratchDir dir;
  // The tests below patch this file by offset: COD's descriptor is at 32, NUM's at 64, the
  // terminator at 96, and the rows start at 97.
  CreateTable(dir.path(), "T", {{"COD", FieldKind::kText, 4, 0}, {"NUM", FieldKind::kInteger}});
  {
    Table table = OpenTable(dir.path(), "T.DBF");
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.SetText("COD", "C" + std::to_string(i));
      table.SetInteger("NUM", i);
      table.Post();
    }
  }
  return ReadFile(dir / "T.DBF");
}

// Opens the bytes as a table and reads every field of every row; the error text, or "".
std::string OpenAndReadAll(const fs::path& dir, const std::string& bytes) {
  WriteFile(dir / "X.DBF", bytes);
  // Only TableError is turned into text. Another exception escapes and fails the test, so a
  // damaged file must be reported as a table error and nothing else.
  try {
    Table table = OpenTable(dir, "X.DBF");
    for (; !table.Eof(); table.Next()) {
      for (std::size_t i = 0; i < table.Fields().size(); ++i) table.GetValue(i);
    }
    return "";
  } catch (const TableError& error) {
    return error.what();
  }
}

TEST(DbaseTable, CorruptFilesAreClearErrors) {
  ScratchDir dir;
  const std::string valid = ValidTableBytes();
  // Returns a copy of the valid file with one or two places overwritten. With the defaults the
  // second replacement puts nothing at offset 0 and changes nothing.
  auto patched = [&](std::size_t offset, std::string bytes, std::size_t offset2 = 0,
                     std::string bytes2 = {}) {
    std::string copy = valid;
    copy.replace(offset, bytes.size(), bytes);
    copy.replace(offset2, bytes2.size(), bytes2);
    return copy;
  };
  // Each case breaks one rule of the layout and expects its own reason. The file cut at 50 bytes
  // has its whole 32-byte header but not its descriptors. The count 0xFFFFFFFF is there because
  // multiplying it by the record length in 32 bits would wrap round to a size that might seem to
  // fit. In the case with two patches the version and COD's type change together, leaving a B
  // field of length 4. A header length of 0x60 = 96 ends just before the terminator.
  const std::vector<std::pair<std::string, std::string>> cases{
      {valid.substr(0, 20), "la cabecera está incompleta"},
      {valid.substr(0, 50), "se salen del archivo"},
      {patched(10, std::string("\x20\x00", 2)), "la longitud de registro (32) no coincide"},
      {patched(4, std::string("\x09\x00\x00\x00", 4)), "el número de registros (9) no cabe"},
      {patched(4, std::string("\xFF\xFF\xFF\xFF", 4)), "no cabe en el archivo"},
      {patched(8, std::string("\x10\x00", 2)), "la longitud de la cabecera (16) no es válida"},
      {patched(0, "\x05"), "no es una tabla dBase (versión 0x05)"},
      {patched(0, "\x30", 32 + 11, "B"), "el campo 'COD' de tipo B tiene longitud 4"},
      {patched(32 + 16, std::string(1, '\0')), "el campo 'COD' tiene longitud 0"},
      {patched(32 + 2 * 32, " "),
       "los descriptores de campos no terminan en 0x0D donde la cabecera dice"},
      {patched(8, std::string("\x60\x00", 2)),  // the header ends where the terminator was
       "los descriptores de campos no terminan en 0x0D donde la cabecera dice"},
      {"", "la cabecera está incompleta"},
  };
  for (const auto& [bytes, reason] : cases) {
    const std::string message = OpenAndReadAll(dir.path(), bytes);
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_NE(message.find("X.DBF"), std::string::npos) << message;
    EXPECT_NE(message.find("está dañada"), std::string::npos) << message;
  }
}

// A field of a type the layer does not know keeps the table readable; only reading that field
// fails, naming the table and the field.
TEST(DbaseTable, AFieldOfAnUnknownTypeFailsOnlyWhenRead) {
  ScratchDir dir;
  std::string bytes = ValidTableBytes();
  ASSERT_EQ(bytes[32 + 32 + 11], 'N');  // NUM's type letter
  bytes[32 + 32 + 11] = 'Q';
  WriteFile(dir / "X.DBF", bytes);
  Table table = OpenTable(dir.path(), "X.DBF", OpenMode::kShared, "wwTableX");
  ASSERT_EQ(table.RecordCount(), 3u);
  std::vector<std::string> codes;
  for (table.First(); !table.Eof(); table.Next()) codes.push_back(table.AsText("COD"));
  EXPECT_EQ(codes, (std::vector<std::string>{"C0", "C1", "C2"}));

  table.First();
  const std::string expected = "wwTableX: La tabla '" + files::PathText(dir / "X.DBF") +
                               "' tiene el campo 'NUM' de un tipo que no se lee ('Q')";
  std::string scratch;
  const std::size_t num = table.FieldIndex("NUM");
  // Every way of reading the field, including those that read it on the way to something else:
  // searching, ordering and filtering. All must give the same message, which names no row because
  // the fault lies in the field's type and not in a value.
  const std::vector<std::function<void()>> reads{
      [&] { table.AsText("NUM"); },          [&] { table.TextAt(num, scratch); },
      [&] { table.AsInteger("NUM"); },       [&] { table.AsFloat("NUM"); },
      [&] { table.AsLogical("NUM"); },       [&] { table.GetValue(num); },
      [&] { table.Locate("NUM", 1); },       [&] { table.SetIndexOrder("NUM"); },
      [&] {
        table.SetFilter("NUM= '1'");
        table.SetFiltered(true);
      },
  };
  // The reads share one table, so each also shows that the failure before it left the table
  // usable.
  for (std::size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(ErrorOf(reads[i]), expected) << "read " << i;
  }
}

TEST(DbaseTable, NoDamagedFileCrashesTheReader) {
  ScratchDir dir;
  const std::string valid = ValidTableBytes();
  // The untouched file must read without an error; otherwise the loops below would try nothing but
  // a file that fails anyway.
  ASSERT_EQ(OpenAndReadAll(dir.path(), valid), "");
  // Every truncation, and every header byte set to values that upset lengths and types.
  for (std::size_t size = 0; size < valid.size(); ++size) {
    OpenAndReadAll(dir.path(), valid.substr(0, size));
  }
  // The 97 bytes of the header, each set to nine values in turn: 873 files. The returned text is
  // ignored, because some of them are still readable tables. What matters is that each one ends in
  // a normal return or a TableError.
  for (std::size_t offset = 0; offset < 32 + 2 * 32 + 1; ++offset) {
    for (char value : {'\x00', '\x01', '\x0D', '\x7F', '\xFF', 'I', 'B', 'T', '@'}) {
      std::string copy = valid;
      copy[offset] = value;
      OpenAndReadAll(dir.path(), copy);
    }
  }
}

TEST(DbaseTable, DeleteIfExistsIgnoresWhatIsNotThere) {
  ScratchDir dir;
  WriteFile(dir / "ASIGNOMT.MDX", "x");
  DeleteIfExists(dir / "ASIGNOMT.MDX");
  // The same file again, now gone: not an error. Nor is a path whose directory does not exist, as
  // on the next line.
  DeleteIfExists(dir / "ASIGNOMT.MDX");
  DeleteIfExists(dir / "missing" / "ASIGNOMT.DBF");
  EXPECT_FALSE(fs::exists(dir / "ASIGNOMT.MDX"));
}

// Counting a table's rows a block at a time gives what an opened table counts, over rows deleted
// at the ends of the blocks and in between, and fails as opening it does.
TEST(DbaseTable, CountRecordsCountsWhatAnOpenedTableCounts) {
  ScratchDir dir;
  CreateTable(dir.path(), "T", {{"COD", FieldKind::kText, 3, 0}});  // four bytes a row
  {
    Table table = OpenTable(dir.path(), "T.DBF");
    for (int row = 0; row < 40000; ++row) {
      table.Append();
      table.SetText("COD", std::to_string(row % 1000));
      table.Post();
    }
  }
  const fs::path file = dir / "T.DBF";
  std::string bytes = ReadFile(file);
  const std::size_t records = bytes.find('\x0D') + 1;  // after the header's terminator
  // The first and last rows and the two on either side of 65536 bytes of rows: at four bytes each,
  // row 16383 ends there and row 16384 begins there.
  for (const std::size_t row : {std::size_t{0}, std::size_t{16383}, std::size_t{16384},
                                std::size_t{39999}}) {
    bytes[records + row * 4] = '*';
  }
  // Rows 5, 12, 19 and so on, 5714 in all. None is one of the four above, whose remainders by 7
  // are 0, 3, 4 and 1, so no deletion is counted twice.
  for (std::size_t row = 5; row < 40000; row += 7) bytes[records + row * 4] = '*';
  WriteFile(file, bytes);
  EXPECT_EQ(CountRecords(file), OpenTable(dir.path(), "T.DBF", OpenMode::kShared).RecordCount());
  // The number worked out by hand, 34282, so that the two ways of counting cannot agree on a wrong
  // one.
  EXPECT_EQ(CountRecords(file), 40000u - 4 - 5714);

  // Keeps two of the last row's four bytes, so the file is shorter than its header says.
  WriteFile(file, bytes.substr(0, records + 39999 * 4 + 2));  // the last row cut short
  const std::string damaged = ErrorOf([&] { OpenTable(dir.path(), "T.DBF", OpenMode::kShared); });
  EXPECT_NE(damaged.find("está dañada"), std::string::npos) << damaged;
  // CountRecords must fail with the very message opening gives, not merely fail.
  EXPECT_EQ(ErrorOf([&] { CountRecords(file); }), damaged);
  fs::remove(file);
  EXPECT_EQ(ErrorOf([&] { CountRecords(file); }),
            "No existe la tabla '" + files::PathText(file) + "'");
}

}  // namespace
}  // namespace tha::dbase
