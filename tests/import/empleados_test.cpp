// TransformarEmpleados and TransformarDependencias on small documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_fixtures.h"

namespace tha::test {
namespace {

// Checks how TransformarEmpleados fills PROFT and TransformarDependencias fills AULAT, mainly the
// short codes they make. Teacher builds an EMPLEADOS record in the field order the step reads:
// key, start date, department, two surnames and given name. Each test puts such records in a
// StepWorld, runs a step and compares the stored rows and the warnings. Codes must stay unique
// after being cut to the field's width, and the order of the records decides which one keeps the
// plain code.
Record Teacher(const std::string& key, const std::string& first, const std::string& second,
               const std::string& given) {
  return {key, "2024-09-01", "Ciencias", first, second, given};
}

TEST(EmpleadosTest, NamesAndInitials) {
  StepWorld world({{"EMPLEADOS",
                    {Teacher("1", "García", "López", "Ana"), Teacher("2", "Gómez", "Lara", "Alba"),
                     Teacher("3", "gil", "luna", "arturo"), Teacher("4", "Pérez", "", "Juan"),
                     Teacher("5", " Ruiz", "Sanz", "Eva"), {"6"}}}});
  TransformarEmpleados(world.context);

  const Rows rows = world.Read("PROFT", {"ABREV", "NOMBRE", "DEPART", "DNI", "X_EMPLEADO"});
  // Codes are compared without regard to case but stored as written, so "gla" counts as the third
  // GLA and becomes "gla2". An empty second surname adds no initial, yet its separating space
  // stays in "Pérez , Juan". The record with only the key "6" gives no row.
  const Rows expected = {{"GLA", "García López, Ana", "Ciencias", "", "1"},
                         {"GLA1", "Gómez Lara, Alba", "Ciencias", "", "2"},
                         {"gla2", "gil luna, arturo", "Ciencias", "", "3"},
                         {"PJ", "Pérez , Juan", "Ciencias", "", "4"},
                         // the untrimmed text gives the initial; the name is trimmed
                         {" SE", "Ruiz Sanz, Eva", "Ciencias", "", "5"}};
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(world.report.warnings.empty()) << AllWarnings(world.report);
}

// Twelve teachers differ only in their keys, 0 to 11. "GLA9" still fits the four characters of
// ABREV, but "GLA10" would be stored as "GLA1", which is taken, so a letter gives way: "GL10".
TEST(EmpleadosTest, TenOrMoreEqualInitialsStayUniqueWhenStored) {
  std::vector<Record> teachers;
  for (int i = 0; i < 12; ++i) teachers.push_back(Teacher(std::to_string(i), "Gil", "Luna", "Ana"));
  StepWorld world({{"EMPLEADOS", teachers}});
  TransformarEmpleados(world.context);

  const std::vector<std::string> codes = ReadColumn(world.tables.path(), "PROFT", "ABREV");
  ASSERT_EQ(codes.size(), 12u);
  EXPECT_EQ(codes[9], "GLA9");
  EXPECT_EQ(codes[10], "GL10");
  EXPECT_EQ(codes[11], "GL11");
  ASSERT_EQ(world.report.warnings.size(), 2u) << AllWarnings(world.report);
  EXPECT_NE(world.report.warnings[0].text.find("'GL10' en lugar de 'GLA10'"), std::string::npos);
}

TEST(EmpleadosTest, KeysTrimmedCutAndReported) {
  // The first key and date have spaces around them and are too long even when trimmed: eleven
  // characters become ten, and the time after the date is lost. Teachers 77 and 78 have no names
  // to take initials from.
  StepWorld world({{"EMPLEADOS",
                    {{"  12345678901 ", " 2024-09-01T08:00 ", "Lengua", "Sol", "Mar", "Ana"},
                     {"77", "2024-09-01", "Lengua", "", "", ""},
                     {"78", "2024-09-01", "Lengua", "", "", ""}}}});
  TransformarEmpleados(world.context);

  const Rows rows = world.Read("PROFT", {"ABREV", "X_EMPLEADO", "F_TOMAPOS"});
  // The first teacher without initials gets an empty code and a warning; the second repeats that
  // empty code and so gets the bare number "1".
  const Rows expected = {{"SMA", "1234567890", "2024-09-01"}, {"", "77", "2024-09-01"},
                         {"1", "78", "2024-09-01"}};
  EXPECT_EQ(rows, expected);
  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("X_EMPLEADO: la clave '12345678901'"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("F_TOMAPOS: la clave '2024-09-01T08:00'"), std::string::npos);
  EXPECT_NE(warnings.find("(X_EMPLEADO '77') queda sin código"), std::string::npos) << warnings;
}

TEST(DependenciasTest, RoomCodes) {
  StepWorld world({{"DEPENDENCIAS",
                    {{"A12", "Aula 12"},
                     {"a12", "Aula 12 bis"},
                     {"", "Laboratorio de Física"},
                     {"", "Laboratorio de Química"},
                     {"AULA101", "Aula 101"},
                     {"AULA102", "Aula 102"},
                     {"GIMNASIO-CUBIERTO", "Gimnasio"},
                     {"SOLO"}}}});
  TransformarDependencias(world.context);

  const Rows rows = world.Read("AULAT", {"ABREV", "NOMBRE", "EDIFICIO", "MAXALUM", "DEPCENTRO"});
  // A room without a code takes the first four characters of its name. A repeated code keeps two
  // characters before the number: "a12" repeats "A12" and becomes "a11", and the second "Labo"
  // becomes "La1". DEPCENTRO keeps the file's own code, cut to ten characters. "SOLO" has no name
  // field and gives no row.
  const Rows expected = {{"A12", "Aula 12", "", "", "A12"},
                         {"a11", "Aula 12 bis", "", "", "a12"},
                         {"Labo", "Laboratorio de Física", "", "", ""},
                         {"La1", "Laboratorio de Química", "", "", ""},
                         {"AULA", "Aula 101", "", "", "AULA101"},
                         {"AUL1", "Aula 102", "", "", "AULA102"},  // AULA102 would store AULA
                         {"GIMN", "Gimnasio", "", "", "GIMNASIO-C"}};
  EXPECT_EQ(rows, expected);
  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("'AUL1' en lugar de 'AULA102'"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("DEPCENTRO: la clave 'GIMNASIO-CUBIERTO'"), std::string::npos);
  // Cutting "AULA101" to "AULA" or the gymnasium's code to "GIMN" is not reported, since neither
  // clashes with another stored code.
  EXPECT_EQ(world.report.warnings.size(), 2u) << warnings;
}

TEST(DependenciasTest, MissingSectionsGiveEmptyTables) {
  // The document holds only the academic year. Both steps must still leave their tables in the
  // folder, because Read opens the files.
  StepWorld world(std::vector<Section>{});
  TransformarEmpleados(world.context);
  TransformarDependencias(world.context);
  EXPECT_TRUE(world.Read("PROFT", {"ABREV"}).empty());
  EXPECT_TRUE(world.Read("AULAT", {"ABREV"}).empty());
}

}  // namespace
}  // namespace tha::test
