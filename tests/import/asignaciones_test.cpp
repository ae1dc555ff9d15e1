// TransformarAsignaciones after the steps that write ASIGNOMT and GRUPOST.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_fixtures.h"

namespace tha::test {
namespace {

// The second field of each level is the text the tests expect back in NIVEL: ESO for the units of
// course 12, BACH for the unit of course 13.
const std::vector<LevelRow> kLevels = {{12, "ESO", "Secundaria"}, {13, "BACH", "Bachillerato"}};

// Courses 12 (units 1A, 1B, 1C) and 13 (unit 2A).
const Section kCourses = {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}, {"13", "2º Bach"}}};
// The third field is the key of the unit's course. A subject of course 12 thus gives three rows
// and one of course 13 a single row, so a subject joined to the wrong course changes the row
// count.
const Section kUnits = {"UNIDADES",
                        {{"U1", "1A", "12"}, {"U2", "1B", "12"}, {"U3", "1C", "12"},
                         {"U4", "2A", "13"}}};

// Runs the import steps on construction, so a test only gives its subjects and activities and then
// reads ASIGT and the report.
struct AssignmentWorld : StepWorld {
  explicit AssignmentWorld(const std::vector<Record>& subjects,
                           const std::vector<Record>& activities = {})
      : StepWorld({{"MATERIAS", subjects}, {"ACTIVIDADES", activities}, kCourses, kUnits},
                  kLevels) {
    // The order matters: the last step works from the tables the earlier ones write, and subjects
    // go before activities so that their rows come first in ASIGNOMT.
    TransformarMaterias(context);
    TransformarActividades(context);
    TransformarCursosUnidades(context);
    TransformarAsignaciones(context);
  }
};

TEST(AsignacionesTest, OneRowPerSubjectAndUnitOfItsCourse) {
  // Lengua is in both courses and shares the code Leng, but each row keeps the key of its own
  // course: M1 for 12, M2 for 13. The last record has a single field and gives neither a row nor a
  // warning.
  AssignmentWorld world({{"12", "M1", "Lengua"}, {"13", "M2", "Lengua"}, {"13", "M3", "Física"},
                         {"12"}});
  const Rows rows = world.Read("ASIGT", {"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL",
                                         "CURSO", "GRUPO", "HORAS", "SESIONES", "CLAVE",
                                         "CLAVECURSO", "CTAREA"});
  // Rows follow the order of the subjects, then that of the units: three for M1, one for M2 and
  // one for M3.
  const Rows expected = {
      {"Leng", "", "1A", "", "", "ESO", "1", "A", "4", "1111", "M1", "12", "1"},
      {"Leng", "", "1B", "", "", "ESO", "1", "B", "4", "1111", "M1", "12", "1"},
      {"Leng", "", "1C", "", "", "ESO", "1", "C", "4", "1111", "M1", "12", "1"},
      {"Leng", "", "2A", "", "", "BACH", "2", "A", "4", "1111", "M2", "13", "1"},
      {"Físi", "", "2A", "", "", "BACH", "2", "A", "4", "1111", "M3", "13", "1"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(world.report.warnings.empty()) << AllWarnings(world.report);
}

TEST(AsignacionesTest, NamesMatchWithTheRuleThatMadeThemOneSubject) {
  const std::string forty(40, 'y');
  AssignmentWorld world(
      {{"12", "M1", "Educación Física"},
       {"13", "M2", "EDUCACIÓN FÍSICA"},   // one subject with the first, accents and all
       {"12", "M3", forty + " primera"},
       {"13", "M4", forty + " segunda"},  // alike in 40 characters, a subject of its own
       {"13", "M5", "Guardia"}},          // also an activity: the subject's row comes first
      {{"A", "7", "Guardia"}});
  const Rows rows = world.Read("ASIGT", {"CASIG", "CGRUP", "CLAVE"});
  // M4 must get yyy1: a match on the first 40 characters alone would give it M3's code, yyyy. The
  // activity Guardia adds no row of its own.
  const Rows expected = {{"Educ", "1A", "M1"}, {"Educ", "1B", "M1"}, {"Educ", "1C", "M1"},
                         {"Educ", "2A", "M2"}, {"yyyy", "1A", "M3"}, {"yyyy", "1B", "M3"},
                         {"yyyy", "1C", "M3"}, {"yyy1", "2A", "M4"}, {"Guar", "2A", "M5"}};
  EXPECT_EQ(rows, expected);
}

TEST(AsignacionesTest, SubjectsWithoutAssignmentAreReported) {
  AssignmentWorld world({{"99", "M1", "Latín"},      // a course without units
                         {"", "M2", ""},              // an empty name has an empty code
                         {"12", "M3", "Música"}});
  const Rows rows = world.Read("ASIGT", {"CASIG", "CGRUP"});
  // The code is cut by characters, not bytes: Músi keeps its accented letter whole.
  const Rows expected = {{"Músi", "1A"}, {"Músi", "1B"}, {"Músi", "1C"}};
  EXPECT_EQ(rows, expected);
  const std::string warnings = AllWarnings(world.report);
  EXPECT_NE(warnings.find("la materia 'Latín' (clave 'M1') de '99' no tiene asignaciones: su "
                          "curso no tiene unidades en GRUPOST"),
            std::string::npos)
      << warnings;
  // M2 has no course with units either, yet the reason told is its empty code.
  EXPECT_NE(warnings.find("la materia '' (clave 'M2') de '' no tiene asignaciones: su código "
                          "está vacío"),
            std::string::npos)
      << warnings;
}

TEST(AsignacionesTest, NoSubjectsGiveAnEmptyTable) {
  // MATERIAS is present but has no records, while the courses and units are loaded as usual, so
  // only the lack of subjects leaves ASIGT empty.
  AssignmentWorld world(std::vector<Record>{});
  EXPECT_TRUE(world.Read("ASIGT", {"CASIG"}).empty());
}

}  // namespace
}  // namespace tha::test
