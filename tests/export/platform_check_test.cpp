// The written timetable checked against the school's own exchange file: every key the platform
// will not find is told before "Proceso finalizado", and the document is written all the same.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "export/platform_keys.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

const fs::path kExpected = SourceDir() / "tests/data/export/centro_esperado.xml";

using Sections = std::vector<ExchangeSection>;

ExchangeSection& SectionOf(Sections& sections, const std::string& seq) {
  for (ExchangeSection& section : sections) {
    if (section.seq == seq) return section;
  }
  throw std::logic_error("no section " + seq);
}

// Leaves out of a section the records that hold `value` in any field.
void DropRecords(Sections& sections, const std::string& seq, const std::string& value) {
  std::vector<ExchangeFields>& records = SectionOf(sections, seq).records;
  std::erase_if(records, [&](const ExchangeFields& record) {
    return std::any_of(record.begin(), record.end(),
                       [&](const auto& field) { return field.second == value; });
  });
}

void DropSection(Sections& sections, const std::string& seq) {
  std::erase_if(sections, [&](const ExchangeSection& section) { return section.seq == seq; });
}

struct Expected {
  WarningKind kind;
  std::string text;
};

bool operator==(const Expected& a, const Expected& b) {
  return a.kind == b.kind && a.text == b.text;
}

void PrintTo(const Expected& expected, std::ostream* out) {
  *out << static_cast<int>(expected.kind) << ": " << expected.text;
}

// The warnings of the check, in the report's order.
std::vector<Expected> CheckWarnings(const std::vector<Warning>& warnings) {
  std::vector<Expected> found;
  for (const Warning& warning : warnings) {
    switch (warning.kind) {
      case WarningKind::kTeachersUnknownToPlatform:
      case WarningKind::kSubjectsNotOffered:
      case WarningKind::kUnitsNotInCourse:
      case WarningKind::kKeysUnknownToPlatform:
      case WarningKind::kNotes:
        found.push_back({warning.kind, warning.text});
        break;
      default:
        break;
    }
  }
  return found;
}

// The fixture school (its tables and SOLUC, kSolucRows) exported from a file that lacks some of
// its keys. Its lessons with a day, as written: GLA day 1 slot 1 (MAT of 1A in room A12), GLA
// day 2 slot 3 (MAT of 1A, no room, a slot DIASHORAST lacks), GLA day 3 slot 12 (LEN of 1A,
// activity T99, room Ñ1), O'N day 1 slot 12 (LEN of 1B, ASIGNOMT's activity LX, room a11, whose
// platform code is a12), O'N day 1 slot 2 (the activity G1 in a unit GRUPOST lacks, room LAB).
TEST(PlatformCheck, EachKeyTheFileLacksIsToldWithItsLessons) {
  constexpr auto kTeacher = WarningKind::kTeachersUnknownToPlatform;
  constexpr auto kSubject = WarningKind::kSubjectsNotOffered;
  constexpr auto kUnitInCourse = WarningKind::kUnitsNotInCourse;
  constexpr auto kKey = WarningKind::kKeysUnknownToPlatform;
  const struct Case {
    const char* name;
    std::function<void(Sections&)> file;
    std::vector<Expected> expected;
  } cases[] = {
      {"the file has every key", [](Sections&) {}, {}},
      {"a teacher EMPLEADOS lacks",
       [](Sections& s) { DropRecords(s, "EMPLEADOS", "E1002"); },
       {{kTeacher,
         "EMPLEADOS del archivo de Aulexa no tiene X_EMPLEADO 'E1002': Aulexa no tomará el "
         "horario de O'N (O'Neill Ruiz, Juan), 2 clases."}}},
      {"a subject the course does not offer",
       [](Sections& s) { DropRecords(s, "MATERIAS", "L01"); },
       {{kSubject,
         "MATERIAS del archivo de Aulexa no tiene X_OFERTAMATRIG 'C11' con X_MATERIAOMG 'L01' "
         "(el curso no ofrece esa materia): 1 clase (O'N, día 1, hora 12)."}}},
      {"a unit under another course",
       [](Sections& s) {
         for (ExchangeFields& record : SectionOf(s, "UNIDADES").records) {
           if (record[0].second == "U100") record[2].second = "C11";
         }
       },
       {{kUnitInCourse,
         "UNIDADES del archivo de Aulexa no tiene X_UNIDAD 'U100' con X_OFERTAMATRIG 'C10' (la "
         "unidad no es de ese curso): 3 clases (GLA, día 1, hora 1; GLA, día 2, hora 3; GLA, "
         "día 3, hora 12)."}}},
      {"an unknown unit, told once",
       [](Sections& s) { DropRecords(s, "UNIDADES", "U101"); },
       {{kKey,
         "UNIDADES del archivo de Aulexa no tiene X_UNIDAD 'U101': 1 clase (O'N, día 1, hora "
         "12)."}}},
      {"unknown rooms: a platform code from AULAT, a code as SOLUC has it",
       [](Sections& s) {
         DropRecords(s, "DEPENDENCIAS", "a12");
         DropRecords(s, "DEPENDENCIAS", "LAB");
       },
       {{kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'a12': 1 clase (O'N, día 1, "
         "hora 12)."},
        {kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'LAB': 1 clase (O'N, día 1, "
         "hora 2)."}}},
      {"an unknown slot",
       [](Sections& s) { DropRecords(s, "TRAMOS_HORARIOS", "112"); },
       {{kKey,
         "TRAMOS_HORARIOS del archivo de Aulexa no tiene X_TRAMO '112': 2 clases (GLA, día 3, "
         "hora 12; O'N, día 1, hora 12)."}}},
      {"unknown activities: SOLUC's TAREA, ASIGNOMT's CODTAREA; never the subjects' '1'",
       [](Sections& s) {
         DropRecords(s, "ACTIVIDADES", "T99");
         DropRecords(s, "ACTIVIDADES", "LX");
       },
       {{kKey,
         "ACTIVIDADES del archivo de Aulexa no tiene X_ACTIVIDAD 'T99': 1 clase (GLA, día 3, "
         "hora 12)."},
        {kKey,
         "ACTIVIDADES del archivo de Aulexa no tiene X_ACTIVIDAD 'LX': 1 clase (O'N, día 1, hora "
         "12)."}}},
      {"sections without records: every key is lacking but the empty ones",
       [](Sections& s) {
         SectionOf(s, "DEPENDENCIAS").records.clear();
         SectionOf(s, "TRAMOS_HORARIOS").records.clear();
       },
       {{kKey,
         "TRAMOS_HORARIOS del archivo de Aulexa no tiene X_TRAMO '101': 1 clase (GLA, día 1, "
         "hora 1)."},
        {kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'A12': 1 clase (GLA, día 1, "
         "hora 1)."},
        {kKey,
         "TRAMOS_HORARIOS del archivo de Aulexa no tiene X_TRAMO '112': 2 clases (GLA, día 3, "
         "hora 12; O'N, día 1, hora 12)."},
        {kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'Ñ1': 1 clase (GLA, día 3, "
         "hora 12)."},
        {kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'a12': 1 clase (O'N, día 1, "
         "hora 12)."},
        {kKey,
         "TRAMOS_HORARIOS del archivo de Aulexa no tiene X_TRAMO '102': 1 clase (O'N, día 1, "
         "hora 2)."},
        {kKey,
         "DEPENDENCIAS del archivo de Aulexa no tiene X_DEPENDENCIA 'LAB': 1 clase (O'N, día 1, "
         "hora 2)."}}},
      {"sections the file lacks are not checked, and said so once",
       [](Sections& s) {
         DropSection(s, "EMPLEADOS");
         DropSection(s, "TRAMOS_HORARIOS");
       },
       {{WarningKind::kNotes,
         "El archivo de Aulexa no tiene las secciones EMPLEADOS y TRAMOS_HORARIOS: no se ha "
         "comprobado lo escrito contra ellas."}}},
      {"the most consequential first, in the order first written",
       [](Sections& s) {
         DropRecords(s, "ACTIVIDADES", "1000017");
         DropRecords(s, "EMPLEADOS", "E1001");
         DropRecords(s, "MATERIAS", "M01");
         DropSection(s, "UNIDADES");
       },
       {{kTeacher,
         "EMPLEADOS del archivo de Aulexa no tiene X_EMPLEADO 'E1001': Aulexa no tomará el "
         "horario de GLA (García López, Ana), 3 clases."},
        {kSubject,
         "MATERIAS del archivo de Aulexa no tiene X_OFERTAMATRIG 'C10' con X_MATERIAOMG 'M01' (el "
         "curso no ofrece esa materia): 2 clases (GLA, día 1, hora 1; GLA, día 2, hora 3)."},
        {kKey,
         "ACTIVIDADES del archivo de Aulexa no tiene X_ACTIVIDAD '1000017': 1 clase (O'N, día 1, "
         "hora 2)."},
        {WarningKind::kNotes,
         "El archivo de Aulexa no tiene la sección UNIDADES: no se ha comprobado lo escrito "
         "contra ella."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorld world;
    Sections sections = SchoolSections();
    c.file(sections);
    WriteFile(world.input, ExchangeFile(sections));
    ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

    EXPECT_EQ(CheckWarnings(world.report.warnings), c.expected);
    // The check informs; the document is the one written from a file with every key.
    EXPECT_EQ(MaskFecha(ReadFile(world.Output())).bytes, ReadFile(kExpected));
    EXPECT_EQ(world.host.messages, std::vector<std::string>{"Proceso finalizado"});
  }
}

// A teacher the platform will skip is named with her key, code, name and lessons in the summary,
// also when several are counted on one line.
TEST(PlatformCheck, TeachersThePlatformSkipsAreNamedInTheSummary) {
  ExportWorld world;
  Sections sections = SchoolSections();
  DropRecords(sections, "EMPLEADOS", "E1001");
  DropRecords(sections, "EMPLEADOS", "E1002");
  WriteFile(world.input, ExchangeFile(sections));
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  const std::string summary = world.report.Summary();
  EXPECT_NE(summary.find("\n  - 2 profesores que EMPLEADOS no tiene (Aulexa no tomará sus "
                         "horarios): X_EMPLEADO 'E1001', GLA (García López, Ana), 3 clases; "
                         "X_EMPLEADO 'E1002', O'N (O'Neill Ruiz, Juan), 2 clases.\n"),
            std::string::npos)
      << summary;
  // Right after what SOLUC does not let through.
  EXPECT_LT(summary.find("sin día en SOLUC"), summary.find("profesores que EMPLEADOS"))
      << summary;
  EXPECT_LT(summary.find("profesores que EMPLEADOS"), summary.find("con un día y hora"))
      << summary;
}

// A teacher or a lesson without a value names nothing the platform could lack.
TEST(PlatformCheck, EmptyValuesAreNotChecked) {
  ExportWorld world;
  WriteTable(world.work.path(), "PROFT", tables::Proft(),
             {{{"ABREV", "GLA"}, {"NOMBRE", "García López, Ana"}},
              {{"ABREV", "O'N"}, {"NOMBRE", "O'Neill Ruiz, Juan"}, {"X_EMPLEADO", "E1002"}}});
  WriteTable(world.work.path(), "GRUPOST", tables::Grupost(),
             {{{"ABREV", "1A"}, {"CLAVECURSO", "C10"}}, {{"ABREV", "1B"}}});
  WriteTable(world.work.path(), "ASIGNOMT", tables::Asignomt(),
             {{{"COD", "MAT"}}, {{"COD", "LEN"}}});
  WriteTable(world.work.path(), "ASIGT", tables::Asigt(),
             {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVECURSO", "C10"}},
              {{"CASIG", "LEN"}, {"CGRUP", "1B"}, {"CLAVE", "L01"}}});
  Sections sections = SchoolSections();
  for (ExchangeSection& section : sections) {
    if (section.seq != "TRAMOS_HORARIOS") section.records.clear();
  }
  WriteFile(world.input, ExchangeFile(sections));
  // No X_EMPLEADO, unit key, subject or course key, room, slot or activity key but O'N's.
  WriteSoluc(world.work.path(), kNumericDayAndSlot, R"([
    ["GLA", 1, 1, "MAT", "1A", "", "", 1, "M"],
    ["GLA", 2, 3, "MAT", "1A", "", "", 2, "M"],
    ["O'N", 1, 2, "LEN", "1B", "", "", 3, "M"]
  ])");
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  EXPECT_EQ(CheckWarnings(world.report.warnings),
            (std::vector<Expected>{
                {WarningKind::kTeachersUnknownToPlatform,
                 "EMPLEADOS del archivo de Aulexa no tiene X_EMPLEADO 'E1002': Aulexa no tomará "
                 "el horario de O'N (O'Neill Ruiz, Juan), 1 clase."}}));
}

// The sections are read as the import reads them: by name in any order, trimmed, only the records
// of two fields or more; a pair is its two texts, never their letters run together.
TEST(PlatformKeys, ReadsTheKeysAsTheImportDoes) {
  const ExchangeDocument document = ExchangeDocument::Parse(
      "<SERVICIO><BLOQUE_DATOS>"
      "<grupo_datos seq=\"UNIDADES\">"
      "<grupo_datos><dato nombre_dato=\"X_OFERTAMATRIG\">c</dato>"
      "<dato nombre_dato=\"T_NOMBRE\">1º A</dato><dato nombre_dato=\"X_UNIDAD\"> ab </dato>"
      "</grupo_datos>"
      "<grupo_datos><dato nombre_dato=\"X_UNIDAD\">solo</dato></grupo_datos>"
      "</grupo_datos>"
      "<grupo_datos seq=\"MATERIAS\"/>"
      "</BLOQUE_DATOS></SERVICIO>",
      "centro.xml");
  const PlatformKeys keys(document);
  using Key = PlatformKeys::Key;

  EXPECT_FALSE(keys.Lacks(Key::kUnidad, "ab"));
  EXPECT_FALSE(keys.Lacks(Key::kUnidad, " ab\t"));
  EXPECT_FALSE(keys.LacksUnitInCourse("ab", "c"));
  EXPECT_TRUE(keys.LacksUnitInCourse("a", "bc"));
  EXPECT_TRUE(keys.LacksUnitInCourse("ab", "C"));
  EXPECT_TRUE(keys.Lacks(Key::kUnidad, "c"));
  EXPECT_TRUE(keys.Lacks(Key::kUnidad, "solo"));  // a record of one field is none
  EXPECT_FALSE(keys.Lacks(Key::kUnidad, " "));
  // MATERIAS is there without records; the other sections are not there at all.
  EXPECT_TRUE(keys.LacksSubject("c", "m"));
  EXPECT_FALSE(keys.LacksSubject("c", ""));
  EXPECT_FALSE(keys.Lacks(Key::kEmpleado, "E1"));
  EXPECT_EQ(keys.Notes(),
            std::vector<std::string>{
                "El archivo de Aulexa no tiene las secciones EMPLEADOS, DEPENDENCIAS, "
                "TRAMOS_HORARIOS y ACTIVIDADES: no se ha comprobado lo escrito contra ellas."});
}

}  // namespace
}  // namespace tha::test
