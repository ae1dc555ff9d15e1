// TransformarMaterias and TransformarActividades on small documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_fixtures.h"

namespace tha::test {
namespace {

// The first two fields are the same in every subject these tests build, so records differ by name
// alone and the steps have nothing else to tell them apart by.
Record Subject(const std::string& name) { return {"12", "M1", name}; }
Record Activity(const std::string& key, const std::string& name) { return {"A", key, name}; }

// An empty list leaves its section out of the document instead of adding one without records. The
// subject step runs first because the activities' codes must avoid those the subjects already have
// in ASIGNOMT.
Rows SubjectRows(const std::vector<Record>& subjects, const std::vector<Record>& activities = {}) {
  std::vector<Section> sections;
  if (!subjects.empty()) sections.push_back({"MATERIAS", subjects});
  if (!activities.empty()) sections.push_back({"ACTIVIDADES", activities});
  StepWorld world(sections);
  TransformarMaterias(world.context);
  TransformarActividades(world.context);
  return world.Read("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "MATERIA", "CODTAREA", "ESTAREA"});
}

TEST(MateriasTest, OneRowPerNameWhateverItsCase) {
  // Five records fold into two rows, and NOMBRE and the codes come from the first spelling met, so
  // "Lengua" wins over "LENGUA". The match must also ignore the case of accented letters, or
  // "Educación Física" would get a second row. CODLARGO is the name cut at eight characters.
  const Rows rows = SubjectRows({Subject("Lengua"), Subject("LENGUA"), Subject("Educación Física"),
                                 Subject("EDUCACIÓN FÍSICA"), Subject("lengua")});
  const Rows expected = {{"Leng", "Lengua", "Lengua", "", "", "F"},
                         {"Educ", "Educació", "Educación Física", "", "", "F"}};
  EXPECT_EQ(rows, expected);
}

TEST(MateriasTest, CodesFromTheFirstFourCharacters) {
  // The second "Mate" is taken, so the code becomes the first three characters and a number: Mat1,
  // then Mat2. "EF" is shorter than four characters and is used whole. Blanks around a name go
  // before the code is cut, otherwise "  Música  " would give a code that starts with blanks.
  const Rows rows =
      SubjectRows({Subject("Matemáticas I"), Subject("Matemáticas II"),
                   Subject("Matemáticas Aplicadas"), Subject("EF"), {"12"},  // one dato: skipped
                   Subject("  Música  ")});
  const Rows expected = {{"Mate", "Matemáti", "Matemáticas I", "", "", "F"},
                         {"Mat1", "Matemáti", "Matemáticas II", "", "", "F"},
                         {"Mat2", "Matemáti", "Matemáticas Aplicadas", "", "", "F"},
                         {"EF", "EF", "EF", "", "", "F"},
                         {"Músi", "Música", "Música", "", "", "F"}};
  EXPECT_EQ(rows, expected);
}

TEST(MateriasTest, LongCodesShortenedToFirstTwoAndLastTwo) {
  std::vector<Record> subjects;
  // All 101 names begin with "Mate", so the first gets Mate and the one at index i gets Mat
  // followed by i. This runs the numbers through one, two and three digits.
  for (int i = 0; i < 101; ++i) subjects.push_back(Subject("Mate " + std::to_string(i)));
  StepWorld world({{"MATERIAS", subjects}});
  TransformarMaterias(world.context);

  const std::vector<std::string> cods = ReadColumn(world.tables.path(), "ASIGNOMT", "COD");
  ASSERT_EQ(cods.size(), 101u);
  EXPECT_EQ(cods[0], "Mate");
  EXPECT_EQ(cods[9], "Mat9");
  EXPECT_EQ(cods[10], "Ma10");   // Mat10
  EXPECT_EQ(cods[99], "Ma99");   // Mat99
  EXPECT_EQ(cods[100], "Ma00");  // Mat100
  // The issued list keeps the code at full length while the table holds the four-character form.
  // Uniqueness of new codes is judged on this list, so Mat10 and Mat1 are different here although
  // both cut to Mat1.
  EXPECT_EQ(world.context.codigos_usados[10], "Mat10");
  EXPECT_EQ(world.context.codigos_usados[100], "Mat100");
  EXPECT_TRUE(world.report.warnings.empty());
}

TEST(MateriasTest, ShortenedCodesStayUniqueInTheTable) {
  std::vector<Record> subjects;
  for (int i = 0; i < 11; ++i) subjects.push_back(Subject("Mate " + std::to_string(i)));
  subjects.push_back(Subject("Ma10 de otra cosa"));
  subjects.push_back(Subject("Mate 11"));
  StepWorld world({{"MATERIAS", subjects}});
  // The twelfth subject finds Ma10 stored. Its replacement keeps three characters and adds a
  // number: 1 gives Ma11, which is planned for Mat11, and 2 gives Ma12, which is free.
  TransformarMaterias(world.context);

  const std::vector<std::string> cods = ReadColumn(world.tables.path(), "ASIGNOMT", "COD");
  ASSERT_EQ(cods.size(), 13u);
  EXPECT_EQ(cods[10], "Ma10");  // Mat10
  // "Ma10" is free in the issued list (it holds Mat10), but the table already stores it; its
  // replacement keeps clear of Ma11, which Mat11 comes later to keep: only one code changes.
  EXPECT_EQ(cods[11], "Ma12");
  EXPECT_EQ(cods[12], "Ma11");
  const std::vector<std::string> issued(world.context.codigos_usados.begin() + 10,
                                        world.context.codigos_usados.end());
  EXPECT_EQ(issued, (std::vector<std::string>{"Mat10", "Ma10", "Mat11"}));
  // Shortening Mat10 to Ma10 is no reason for a warning; only the subject whose own code was
  // replaced is reported.
  ASSERT_EQ(world.report.warnings.size(), 1u);
  EXPECT_NE(world.report.warnings[0].text.find("'Ma10 de otra cosa' recibe el código 'Ma12'"),
            std::string::npos)
      << world.report.warnings[0].text;
}

TEST(MateriasTest, LongAndEmptyNames) {
  const std::string forty(40, 'x');
  // An empty name is a subject like another: it gets a row with an empty code, and the second
  // empty name folds into it.
  const Rows rows = SubjectRows({Subject(""), Subject(forty + " uno"), Subject(forty + " dos"),
                                 Subject("")});
  // The names are one subject only when equal whole; NOMBRE holds 40 characters.
  const Rows expected = {{"", "", "", "", "", "F"},
                         {"xxxx", "xxxxxxxx", forty, "", "", "F"},
                         {"xxx1", "xxxxxxxx", forty, "", "", "F"}};
  EXPECT_EQ(rows, expected);
}

TEST(MateriasTest, ActivitiesFollowWithUniqueCodesAndTheirWholeKey) {
  // An activity's code is its key cut at four characters. 10001 gives 1000, 10002 gives the same
  // cut and moves on to 1001, and GEOG7 collides with the subject's Geog because case is ignored,
  // so it becomes GEO1. The activity named "Geografía" still has its own row, as names are not
  // merged across the two kinds. The last record has one field and is skipped.
  StepWorld world({{"MATERIAS", {Subject("Geografía")}},
                   {"ACTIVIDADES",
                    {Activity("10001", "Guardia de recreo"), Activity("10002", "Guardia de aula"),
                     Activity("GEOG7", "Geografía"), Activity("1234567890123", "Tutoría"),
                     {"A"}}}});
  TransformarMaterias(world.context);
  TransformarActividades(world.context);

  const Rows rows =
      world.Read("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "CODTAREA", "ESTAREA"});
  const Rows expected = {{"Geog", "Geografí", "Geografía", "", "F"},
                         {"1000", "Guardia", "Guardia de recreo", "10001", "T"},
                         {"1001", "Guardia", "Guardia de aula", "10002", "T"},
                         {"GEO1", "Geografí", "Geografía", "GEOG7", "T"},
                         {"1234", "Tutoría", "Tutoría", "123456789012", "T"}};
  EXPECT_EQ(rows, expected);
  // Both lists serve these two steps together and are empty once the activities are done, so a
  // test that looks at them must do so after the subject step alone.
  EXPECT_TRUE(world.context.codigos_usados.empty());
  EXPECT_TRUE(world.context.nombres_vistos.Empty());

  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("'1001' en lugar de '10002'"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("'GEO1' en lugar de 'GEOG7'"), std::string::npos) << warnings;
  // CODTAREA holds twelve characters, so the thirteen-digit key loses its last digit and the loss
  // is reported.
  EXPECT_NE(warnings.find("CODTAREA: la clave '1234567890123'"), std::string::npos) << warnings;
}

TEST(MateriasTest, OnlyActivitiesWhoseCodesCollideChange) {
  // 10022 cuts to 1002, which is taken, and gets 1001. 10032 cuts to 1003, also taken, then passes
  // over 1001, 1002 and 1003 as stored and 1004 as planned, and ends at 1005. Those two
  // replacements are the two warnings.
  StepWorld world({{"ACTIVIDADES",
                    {Activity("10021", "A"), Activity("10022", "B"), Activity("10031", "C"),
                     Activity("10032", "D"), Activity("10041", "E")}}});
  TransformarMaterias(world.context);
  TransformarActividades(world.context);
  // 10032 cannot take 1004: 10041 comes later and keeps it.
  EXPECT_EQ(ReadColumn(world.tables.path(), "ASIGNOMT", "COD"),
            (std::vector<std::string>{"1002", "1001", "1003", "1005", "1004"}));
  EXPECT_EQ(world.report.warnings.size(), 2u);
}

TEST(MateriasTest, MissingSectionsGiveOnlyTheOtherRows) {
  // Both steps run in each of these calls, so a document without one section, or without either,
  // must pass through them without an error.
  EXPECT_TRUE(SubjectRows({}, {}).empty());
  EXPECT_EQ(SubjectRows({}, {Activity("7", "Guardia")}).size(), 1u);
  EXPECT_EQ(SubjectRows({Subject("Latín")}, {}).size(), 1u);
}

TEST(MateriasTest, NamesSeenAreUpperCasedOnlyFromAToZ) {
  StepWorld world({{"MATERIAS", {Subject("educación")}}});
  TransformarMaterias(world.context);
  ASSERT_EQ(world.context.nombres_vistos.Size(), 1u);
  EXPECT_EQ(Cp1252ToUtf8(world.context.nombres_vistos[0]), "EDUCACIóN");
}

}  // namespace
}  // namespace tha::test
