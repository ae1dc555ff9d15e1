// TransformarCursosUnidades on small documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "import/import_fixtures.h"

namespace tha::test {
namespace {

// Runs TransformarCursosUnidades on small documents and checks the rows and messages it leaves. A
// test builds a StepWorld, which parses the document and writes a NIVELEX level table to a scratch
// folder, calls the step on its context, then reads CURSOST or GRUPOST back as text. Courses find
// their level by the number in their key, and units take theirs from the course they name. Missing
// levels give warnings, while a malformed key or a level table without its key field ends the step
// with an exception. The rows of kLevels leave one abbreviation and one study name blank to reach
// the fallbacks.
const std::vector<LevelRow> kLevels = {{12, "ESO", "Educación Secundaria Obligatoria"},
                                       {13, "", "Bachillerato"},
                                       {14, "ESO", ""}};

TEST(CursosUnidadesTest, CoursesTakeTheirLevelFromTheLevelTable) {
  // The keys differ in form on purpose: " 12 " is stored trimmed, while "012" finds level 12 by
  // its number but keeps its own text in CLAVE. The record with a lone "5" has no name field and
  // gives no row, unlike "+15", whose name is present but empty.
  StepWorld world({{"CURSOS_DEL_CENTRO",
                    {{" 12 ", "1º ESO"},
                     {"012", "1º ESO (otro)"},
                     {"13", "2º Bachillerato"},
                     {"99", "4º"},
                     {"14", "3º ESO"},
                     {"5"},
                     {"+15", ""}}}},
                  kLevels);
  TransformarCursosUnidades(world.context);

  const Rows rows = world.Read("CURSOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "CLAVE", "ESTUD"});
  // NIVEL falls back to "Niv" both when the level row has a blank abbreviation (13) and when there
  // is no level row (99, +15). ESTUD has no such fallback and stays empty.
  const Rows expected = {{"", "", "ESO", "1", "12", "Educación Secundaria Obligatoria"},
                         {"", "", "ESO", "1", "012", "Educación Secundaria Obligatoria"},
                         {"", "", "Niv", "2", "13", "Bachillerato"},
                         {"", "", "Niv", "4", "99", ""},
                         {"", "", "ESO", "3", "14", ""},
                         {"", "", "Niv", "", "+15", ""}};
  EXPECT_EQ(rows, expected);
  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("el curso 4º (99) no tiene fila en NIVELEX"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("el curso '+15' no tiene fila en NIVELEX"), std::string::npos);
  // The exact count shows that a level row with a blank abbreviation or study name, as for 13 and
  // 14, is accepted without a warning.
  EXPECT_EQ(world.report.warnings.size(), 2u) << warnings;
}

TEST(CursosUnidadesTest, UnitsTakeCodeLevelAndDescriptionFromTheirCourse) {
  // Course 12 comes twice, and its units must follow the first record: CURSO is "1" from "1º ESO",
  // with nothing taken from "Repetido". U12 has only its key and gives no row, so twelve records
  // leave eleven rows.
  StepWorld world({{"CURSOS_DEL_CENTRO",
                    {{"12", "1º ESO"}, {"13", "2º Bachillerato"}, {"14", "3º ESO"},
                     {"99", "4º"}, {"12", "Repetido"}}},
                   {"UNIDADES",
                    {{"U1", "1ESO A", "12"},
                     {"U2", "1ESO B", "12"},
                     {"U3", "1eso C", "12"},
                     {"U4", "2B", "13"},
                     {"U5", "1º ESO A", "14"},
                     {"U6", "1º ESO B", "14"},
                     {"U7", "Z", "99"},
                     {"U8", "X", "ABC"},
                     {"U9", "", "12"},
                     {"U10", "", "12"},
                     {"U11", "1A", "012345678901"},
                     {"U12"}}}},
                  kLevels);
  TransformarCursosUnidades(world.context);

  const Rows rows = world.Read(
      "GRUPOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "CLAVE", "CLAVECURSO", "DESCRIP"});
  const std::string eso = "Educación Secundaria Obligatoria";
  // ABREV holds four characters, so "1ESO A" gives "1ESO" and the next unit with that start gives
  // up its last character for a number, "1ES1". Case is ignored when codes are compared but kept
  // when stored, hence "1es2". DESCRIP is the study name, or, when that is blank, level, course
  // and group each after a space: " ESO 3 A". With no course found, the three spaces remain before
  // the group, as in "   X".
  const Rows expected = {
      // the worked unit codes
      {"1ESO", "", "ESO", "1", "A", "U1", "12", eso},
      {"1ES1", "", "ESO", "1", "B", "U2", "12", eso},
      {"1es2", "", "ESO", "1", "C", "U3", "12", eso},
      {"2B", "", "Niv", "2", "B", "U4", "13", "Bachillerato"},
      {"1º E", "", "ESO", "3", "A", "U5", "14", " ESO 3 A"},
      {"1º 1", "", "ESO", "3", "B", "U6", "14", " ESO 3 B"},
      // one character, no course, empty names, a course key longer than CLAVE
      {"Z", "", "Niv", "4", "Z", "U7", "99", " Niv 4 Z"},
      {"X", "", "", "", "X", "U8", "ABC", "   X"},
      {"", "", "ESO", "1", "", "U9", "12", eso},
      {"1", "", "ESO", "1", "", "U10", "12", eso},
      {"1A", "", "", "", "A", "U11", "0123456789", "   A"},
  };
  EXPECT_EQ(rows, expected);
  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("la unidad 'X' (clave 'U8') tiene la clave de curso 'ABC'"),
            std::string::npos)
      << warnings;
  // The twelve-character key is cut to ten in CLAVECURSO and reported as cut. The warning about
  // the unit's unknown course quotes the key in full, so the user can find it in the file.
  EXPECT_NE(warnings.find("CLAVECURSO: la clave '012345678901'"), std::string::npos);
  EXPECT_NE(warnings.find("la unidad '1A' (clave 'U11') tiene la clave de curso '012345678901'"),
            std::string::npos);
}

// Twelve units, A to L, share the start "1ESO". The first keeps it and nine take 1 to 9 in the
// last place. The eleventh would be "1ES10", which cut to four characters would collide with
// "1ES1", so the number takes two places instead: "1E10".
TEST(CursosUnidadesTest, ElevenOrMoreUnitsOfOnePrefixStayUniqueWhenStored) {
  std::vector<Record> units;
  for (char group = 'A'; group <= 'L'; ++group) {
    units.push_back({std::string("U") + group, std::string("1ESO ") + group, "12"});
  }
  StepWorld world({{"CURSOS_DEL_CENTRO", {{"12", "1º"}}}, {"UNIDADES", units}}, kLevels);
  TransformarCursosUnidades(world.context);

  const std::vector<std::string> codes = ReadColumn(world.tables.path(), "GRUPOST", "ABREV");
  const std::vector<std::string> expected = {"1ESO", "1ES1", "1ES2", "1ES3", "1ES4", "1ES5",
                                             "1ES6", "1ES7", "1ES8", "1ES9", "1E10", "1E11"};
  EXPECT_EQ(codes, expected);
  // Only the two codes with a two-digit number differ from the plain numbering, so only they are
  // reported. The count is asserted first because the next line indexes the list.
  ASSERT_EQ(world.report.warnings.size(), 2u) << AllWarnings(world.report);
  EXPECT_NE(world.report.warnings[0].text.find("'1E10' en lugar de '1ES10'"), std::string::npos);
}

// A key that can't be read as a number is an error, not a warning: "99" with no level row lets the
// step go on, "1x" does not, even after a good course.
TEST(CursosUnidadesTest, ACourseKeyThatIsNotAWholeNumberEndsTheStep) {
  StepWorld world({{"CURSOS_DEL_CENTRO", {{"12", "1º"}, {"1x", "2º"}}}}, kLevels);
  try {
    TransformarCursosUnidades(world.context);
    FAIL() << "no error";
  } catch (const dbase::ConversionError& error) {
    EXPECT_EQ(std::string(error.what()), "'1x' no es un valor entero válido");
  }
}

// A level table whose key is kept as text, as some delivered tables keep it: one offer twice, a
// blank key, and a key that is no number (a damaged row) before the last offer.
std::filesystem::path WriteTextKeyedLevels(const std::filesystem::path& directory) {
  dbase::CreateTable(directory, "NIVELEX",
                     {{"X_OFERTAMATRIG", dbase::FieldKind::kText, 11, 0},
                      {"NIVEL_ABREV", dbase::FieldKind::kText, 5, 0},
                      {"ESTUDIO", dbase::FieldKind::kText, 60, 0}},
                     {}, dbase::Level::kDbase7);
  dbase::Table table(directory, "NIVELEX.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  // The second "12" carries another level, "C", so a lookup that took the last match instead of
  // the first would show in NIVEL.
  for (const auto& [key, nivel] : std::vector<std::pair<std::string, std::string>>{
           {"12", "A"}, {"13", "B"}, {"12", "C"}, {"", "D"}, {"1x", "E"}, {"14", "F"}}) {
    table.Append();
    table.SetText("X_OFERTAMATRIG", key);
    table.SetText("NIVEL_ABREV", nivel);
    table.Post();
  }
  // The table was opened for exclusive use, so it is closed before the path goes to a step that
  // must open the same file.
  table.Close();
  return table.Path();
}

// Each course takes the first row of its offer, whatever was asked before it; the damaged row
// stops the step only when a course's offer is not found before it.
TEST(CursosUnidadesTest, EachOfferIsItsFirstRowAndADamagedRowStopsOnlyWhenReached) {
  struct Case {
    std::vector<std::string> courses;
    std::vector<std::string> levels;  // NIVEL of each course, or nothing when the step stops
  };
  const std::vector<Case> cases = {
      {{"13", "12", "12", "13"}, {"B", "A", "A", "B"}},
      {{"12", "14"}, {}},  // 14 lies past the damaged row
      {{"13", "99"}, {}},  // 99 is nowhere: the walk meets the damaged row
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> records;
    // Each course of its own name: a record the file repeats whole is read once.
    for (const std::string& course : c.courses) {
      // The number is taken before the record is added, so the names run "1º", "2º" and so on, and
      // two courses with key 12 remain different records.
      records.push_back({course, std::to_string(records.size() + 1) + "º"});
    }
    StepWorld world({{"CURSOS_DEL_CENTRO", records}});
    // StepWorld has already written a level table without rows in this folder; this one, with text
    // keys, takes its place for the step.
    world.context.nivelex = WriteTextKeyedLevels(world.level_dir.path());
    if (c.levels.empty()) {
      try {
        TransformarCursosUnidades(world.context);
        // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test. In both
        // stopping cases the last course is the one whose search reaches the damaged row.
        ADD_FAILURE() << "no error for " << c.courses.back();
      } catch (const dbase::TableError& error) {
        EXPECT_NE(std::string(error.what()).find("1x"), std::string::npos) << error.what();
      }
      continue;
    }
    TransformarCursosUnidades(world.context);
    std::vector<std::string> levels;
    for (const auto& row : world.Read("CURSOST", {"NIVEL"})) levels.push_back(row[0]);
    EXPECT_EQ(levels, c.levels);
  }
}

TEST(CursosUnidadesTest, ALevelTableWithoutTheKeyFieldEndsTheStep) {
  StepWorld world({{"CURSOS_DEL_CENTRO", {{"12", "1º"}}}});
  // Created under the same name and folder as the table StepWorld wrote, so the path already in
  // the context leads to it. Only the key field's name differs from the usual layout.
  dbase::CreateTable(world.level_dir.path(), "NIVELEX",
                     {{"OFERTA", dbase::FieldKind::kInteger, 11, 0},
                      {"NIVEL_ABREV", dbase::FieldKind::kText, 5, 0},
                      {"ESTUDIO", dbase::FieldKind::kText, 60, 0}},
                     {}, dbase::Level::kDbase7);
  try {
    TransformarCursosUnidades(world.context);
    FAIL() << "no error";
  } catch (const dbase::TableError& error) {
    // The whole text is compared, so the message must name both the table component and the
    // missing field.
    EXPECT_EQ(std::string(error.what()),
              "wwTableNIVELEX: No se encuentra el campo 'X_OFERTAMATRIG'");
  }
}

}  // namespace
}  // namespace tha::test
