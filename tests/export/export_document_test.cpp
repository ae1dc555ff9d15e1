// The written document of the fixture school, byte for byte, and what it says read back.
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "exchange/exchange_document.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Runs the export on a small school's tables and checks the result at three levels: the raw bytes
// against a stored document, the fields parsed back into plain structs, and the counts and
// warnings of the run's report. Each test builds its own ExportWorld, whose constructor already
// writes a full set of default tables. A test that needs other lessons or subjects must therefore
// rewrite that table after the world exists and before Run. Activities are then matched to lessons
// by position, so row order in SOLUC matters.
const fs::path kExpected = SourceDir() / "tests/data/export/centro_esperado.xml";

using Fields = std::map<std::string, std::string>;  // nombre_dato -> text, UTF-8

// One teacher's group as plain strings. seqs and activities run in parallel: entry i of both comes
// from the same activity group.
struct TeacherGroup {
  std::string seq;
  std::string registros;
  Fields fields;                   // X_EMPLEADO, F_TOMAPOS
  std::vector<std::string> seqs;   // of the activity groups
  std::vector<Fields> activities;
};

// Copies all text out of the parsed document, so the result stays valid after the document is
// destroyed on return. Groups and activities keep document order, which the tests rely on when
// they index them.
std::vector<TeacherGroup> ReadTeacherGroups(const fs::path& file) {
  ExchangeDocument document = ExchangeDocument::Load(file);
  std::vector<TeacherGroup> groups;
  for (const pugi::xpath_node& found : document.Xml().select_nodes(
           "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos")) {
    TeacherGroup& group = groups.emplace_back();
    group.seq = found.node().attribute("seq").value();
    group.registros = found.node().attribute("registros").value();
    for (pugi::xml_node child : found.node().children()) {
      // A teacher's own fields and the activity groups are siblings. A dato goes to the teacher,
      // and whatever else is found counts as an activity.
      if (std::string(child.name()) == "dato") {
        group.fields[child.attribute("nombre_dato").value()] = child.text().get();
        continue;
      }
      group.seqs.push_back(child.attribute("seq").value());
      Fields& activity = group.activities.emplace_back();
      for (pugi::xml_node dato : child.children("dato")) {
        // A dato without text is stored as an empty string, while a missing one leaves no entry.
        // The tests' at() calls then throw, so empty and absent are told apart.
        activity[dato.attribute("nombre_dato").value()] = dato.text().get();
      }
    }
  }
  return groups;
}

// Numeric DIA and HORA, as the timetable product writes them, and the same lessons in text
// fields: both give the same document.
class WrittenDocument : public testing::TestWithParam<const char*> {};

TEST_P(WrittenDocument, MatchesTheExpectationByteForByteApartFromFecha) {
  ExportWorld world;
  // Replaces the SOLUC that the constructor wrote with numeric fields, so the parameter decides
  // how DIA and HORA are stored.
  WriteSoluc(world.work.path(), GetParam());
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  // fecha changes from run to run, so it is cut out before the comparison and checked by itself.
  // Only the first fecha attribute is masked; the other bytes must match exactly.
  const MaskedOutput written = MaskFecha(ReadFile(world.Output()));
  EXPECT_EQ(written.bytes, ReadFile(kExpected));
  // regex_match covers the whole value, so extra text fails, and so does the empty string left
  // when the attribute is missing. Only the shape is tested, not whether the date exists.
  EXPECT_TRUE(std::regex_match(written.fecha,
                               std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
      << written.fecha;
  EXPECT_EQ(world.host.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_FALSE(world.host.busy);
}

// The prefix becomes part of the suite name, which keeps these parameterized runs apart from the
// plain tests below that also use the name WrittenDocument.
INSTANTIATE_TEST_SUITE_P(DayAndSlotTypes, WrittenDocument,
                         testing::Values(kNumericDayAndSlot, kTextDayAndSlot));

TEST(WrittenDocument, ReadBackGivesEveryLessonWithADayUnderItsTeacher) {
  ExportWorld world;
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  const std::vector<TeacherGroup> groups = ReadTeacherGroups(world.Output());

  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].seq, "HORARIO_REGULAR_PROFESOR_1");
  EXPECT_EQ(groups[3].seq, "HORARIO_REGULAR_PROFESOR_4");

  // GLA: slot found, then a lesson whose slot is missing, then slot 12 of day 3.
  const TeacherGroup& gla = groups[0];
  EXPECT_EQ(gla.fields, (Fields{{"X_EMPLEADO", "E1001"}, {"F_TOMAPOS", "01/09/2020"}}));
  // GLA has five rows in SOLUC. The one with day 0 and the one with a blank day are left out,
  // which leaves 3.
  EXPECT_EQ(gla.registros, "3");
  EXPECT_EQ(gla.seqs, (std::vector<std::string>{"ACTIVIDAD_1", "ACTIVIDAD_2", "ACTIVIDAD_3"}));
  // Comparing the whole map also catches a field too many or too few. The times are minutes since
  // midnight: 08:00 gives 480 and 08:55 gives 535. M01 rather than DUP shows that the first
  // matching ASIGT row wins.
  EXPECT_EQ(gla.activities[0], (Fields{{"N_DIASEMANA", "1"},
                                       {"X_TRAMO", "101"},
                                       {"X_DEPENDENCIA", "A12"},
                                       {"X_UNIDAD", "U100"},
                                       {"X_OFERTAMATRIG", "C10"},
                                       {"X_MATERIAOMG", "M01"},
                                       {"F_INICIO", "15/09/2026"},
                                       {"F_FIN", "22/06/2027"},
                                       {"N_HORINI", "480"},
                                       {"N_HORFIN", "535"},
                                       {"X_ACTIVIDAD", "1"}}));
  // Day 2, hour 3 has no row in DIASHORAST. The lesson is still written, but its day and slot key
  // are empty while both times are "0", not empty.
  EXPECT_EQ(gla.activities[1].at("N_DIASEMANA"), "");
  EXPECT_EQ(gla.activities[1].at("X_TRAMO"), "");
  EXPECT_EQ(gla.activities[1].at("N_HORINI"), "0");
  EXPECT_EQ(gla.activities[1].at("N_HORFIN"), "0");
  EXPECT_EQ(gla.activities[1].at("X_DEPENDENCIA"), "");
  EXPECT_EQ(gla.activities[2].at("X_TRAMO"), "112");
  // The slot starts at 14:10, and 14 * 60 + 10 = 850.
  EXPECT_EQ(gla.activities[2].at("N_HORINI"), "850");
  EXPECT_EQ(gla.activities[2].at("X_ACTIVIDAD"), "T99");  // although ASIGNOMT has LX for LEN
  // AULAT has no such room, so the code in SOLUC is passed on unchanged, with its non-ASCII letter
  // intact.
  EXPECT_EQ(gla.activities[2].at("X_DEPENDENCIA"), "Ñ1");

  // O'N (a quote in the code): numbering restarts; slot 12 of day 1 is not slot 1 or 2.
  const TeacherGroup& oneill = groups[1];
  EXPECT_EQ(oneill.registros, "2");
  EXPECT_EQ(oneill.seqs, (std::vector<std::string>{"ACTIVIDAD_1", "ACTIVIDAD_2"}));
  EXPECT_EQ(oneill.activities[0].at("X_TRAMO"), "112");
  EXPECT_EQ(oneill.activities[0].at("X_DEPENDENCIA"), "a12");  // the platform's room code
  // This lesson has no TAREA, so the key comes from CODTAREA of LEN in ASIGNOMT. MAT has none
  // there in its first row, hence the "1" in GLA's first activity.
  EXPECT_EQ(oneill.activities[0].at("X_ACTIVIDAD"), "LX");
  EXPECT_EQ(oneill.activities[1].at("X_ACTIVIDAD"), "1000017");
  // Unit 1X is not in GRUPOST, so the unit key stays empty, yet the lesson is exported.
  EXPECT_EQ(oneill.activities[1].at("X_UNIDAD"), "");
  EXPECT_EQ(oneill.activities[1].at("X_MATERIAOMG"), "");
  // LAB has a blank DEPCENTRO, so its own code is written.
  EXPECT_EQ(oneill.activities[1].at("X_DEPENDENCIA"), "LAB");

  // PJ and gla (codes compare with case): no lessons.
  for (int i : {2, 3}) {
    EXPECT_EQ(groups[i].registros, "0");
    // Both fields are present even for PJ, whose F_TOMAPOS is blank in PROFT.
    EXPECT_EQ(groups[i].fields.size(), 2u);
    EXPECT_TRUE(groups[i].activities.empty());
  }
}

// Counts the lessons a second way, by filtering SOLUC through the table layer, and compares that
// with the document. n moves with the PROFT row because group n belongs to row n. Codes such as
// O'N, with a quote, pass through the filter expression too.
TEST(WrittenDocument, TeacherGroupsCountWhatTheTableFilterSelects) {
  ExportWorld world;
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  const std::vector<TeacherGroup> groups = ReadTeacherGroups(world.Output());

  dbase::Table proft(world.work.path(), "PROFT.DBF");
  dbase::Table soluc(world.work.path(), "SOLUC.DBF");
  proft.Open(dbase::OpenMode::kShared);
  soluc.Open(dbase::OpenMode::kShared);
  std::size_t n = 0;
  for (proft.First(); !proft.Eof(); proft.Next(), ++n) {
    soluc.SetFiltered(false);
    soluc.SetFilter(dbase::FilterExpression("PROF", proft.AsText("ABREV")));
    soluc.SetFiltered(true);
    std::size_t with_day = 0;
    for (soluc.First(); !soluc.Eof(); soluc.Next()) {
      // A blank DIA has to read as 0 here, or GLA would count 4 instead of the 3 exported.
      if (soluc.AsInteger("DIA") != 0) ++with_day;
    }
    ASSERT_LT(n, groups.size());
    EXPECT_EQ(groups[n].registros, std::to_string(with_day)) << proft.AsText("ABREV");
  }
  // Catches groups in the document beyond the last PROFT row, which the loop would not see.
  EXPECT_EQ(n, groups.size());
}

TEST(WrittenDocument, ReportCountsAndWarns) {
  ExportWorld world;
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  EXPECT_EQ(world.report.output, world.Output());
  EXPECT_EQ(world.report.teachers, 4u);
  // SOLUC has 8 rows; 2 have no day and 1 belongs to the unknown teacher ZZZ, which leaves 5.
  EXPECT_EQ(world.report.activities, 5u);
  // Both wording and order are fixed. GLA has two lessons without a day but is named once, and
  // "23" is day 2 followed by hour 3.
  EXPECT_EQ(WarningTexts(world.report.warnings),
            (std::vector<std::string>{
                "2 clases sin día en SOLUC no se exportan (Horadex no las colocó); profesores: "
                "\"GLA\"",
                "1 clase con un día y hora que no están en DIASHORAST: \"23\"",
                "1 clase con una unidad que no está en GRUPOST: \"1X\"",
                "2 profesores sin clases con día en SOLUC: \"PJ\", \"gla\"",
                "1 fila de SOLUC con un profesor que no está en PROFT (no se exportan): "
                "\"ZZZ\""}));
  EXPECT_EQ(world.host.details, std::vector<std::string>{world.report.Text()});
  const std::string text = world.report.Text();
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(text.rfind("Avisos (5):\n", 0), 0u) << text;
  EXPECT_NE(text.find("\"ZZZ\""), std::string::npos) << text;
}

// A lesson that no ASIGT row names but whose unit GRUPOST knows (a tutoring hour: an activity and
// a unit, no subject; or a subject not taught to that unit) names its unit's course and no
// subject; the warning still counts it.
TEST(WrittenDocument, ALessonOfAUnitWithoutAnAssignmentGetsTheUnitsCourse) {
  ExportWorld world;
  WriteSoluc(world.work.path(), kNumericDayAndSlot, R"([
    ["GLA", 1, 1, "", "1B", "TUT", "", 1, "M"],
    ["GLA", 1, 2, "MAT", "1B", "", "", 2, "M"],
    ["GLA", 2, 1, "LEN", "1B", "", "", 3, "M"],
    ["GLA", 2, 2, "", "1X", "TUT", "", 4, "M"],
    ["GLA", 3, 1, "", "1A", "TUT", "", 5, "M"]
  ])");
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  const std::vector<TeacherGroup> groups = ReadTeacherGroups(world.Output());
  ASSERT_FALSE(groups.empty());

  // Entries follow the SOLUC rows above one for one; a row added there needs its entry at the same
  // place here.
  const struct {
    const char* lesson;
    const char* unidad;
    const char* ofertamatrig;
    const char* materiaomg;
  } cases[] = {
      {"tutoring in 1B", "U101", "C11", ""},
      {"MAT, taught to 1A only, in 1B", "U101", "C11", ""},
      {"LEN in 1B, assigned", "U101", "C11", "L01"},
      {"tutoring in a unit GRUPOST lacks", "", "", ""},
      {"tutoring in 1A: its first GRUPOST row", "U100", "C10", ""},
  };
  const std::vector<Fields>& activities = groups[0].activities;
  ASSERT_EQ(activities.size(), std::size(cases));
  for (std::size_t i = 0; i < activities.size(); ++i) {
    SCOPED_TRACE(cases[i].lesson);
    EXPECT_EQ(activities[i].at("X_UNIDAD"), cases[i].unidad);
    EXPECT_EQ(activities[i].at("X_OFERTAMATRIG"), cases[i].ofertamatrig);
    EXPECT_EQ(activities[i].at("X_MATERIAOMG"), cases[i].materiaomg);
  }
  EXPECT_EQ(activities[0].at("X_ACTIVIDAD"), "TUT");

  // Only LEN/1B has an ASIGT row, so the other four of the five lessons are counted. The 1X lesson
  // appears in both warnings. Each key is ASIG, a slash and CODGRUPO, so a blank subject gives
  // "/1B".
  EXPECT_EQ(WarningTexts(world.report.warnings),
            (std::vector<std::string>{
                "1 clase con una unidad que no está en GRUPOST: \"1X\"",
                "4 clases sin asignación en ASIGT para su materia y unidad: \"/1B\", "
                "\"MAT/1B\", \"/1X\", \"/1A\"",
                "3 profesores sin clases con día en SOLUC: \"O'N\", \"PJ\", \"gla\""}));
}

// A tutoring hour: its ASIG is an activity of ASIGNOMT (ESTAREA, the code's first row decides),
// which no ASIGT row names by design. Only where ASIGNOMT does not say which rows are activities
// is it counted with the lessons whose subject has no assignment.
TEST(WrittenDocument, ALessonOfAnActivityWithAUnitLacksNoAssignment) {
  const char* kSoluc = R"([
    ["GLA", 1, 1, "G1", "1A", "", "", 1, "M"],
    ["GLA", 2, 1, "MAT", "1B", "", "", 2, "M"]
  ])";
  const TableRow mat{{"COD", "MAT"}, {"NOMBRE", "Matemáticas"}, {"ESTAREA", "F"}};
  const TableRow g1{
      {"COD", "G1"}, {"NOMBRE", "Tutoría"}, {"CODTAREA", "1000017"}, {"ESTAREA", "T"}};
  // Contradicts the first MAT row. If a later row could win, MAT would pass for an activity and
  // the MAT/1B warning would vanish.
  const TableRow mat_again{{"COD", "MAT"}, {"NOMBRE", "Matemáticas"}, {"ESTAREA", "T"}};
  std::vector<dbase::FieldSpec> without_estarea = tables::Asignomt();
  // Relies on ESTAREA being the last field of Asignomt(). The rows must likewise keep it as their
  // last pair, since the loop below drops it with pop_back.
  without_estarea.pop_back();
  const struct {
    const char* name;
    std::vector<dbase::FieldSpec> fields;
    std::vector<std::string> warnings;
  } cases[] = {
      {"ESTAREA",
       tables::Asignomt(),
       {"1 clase sin asignación en ASIGT para su materia y unidad: \"MAT/1B\""}},
      {"no ESTAREA",
       without_estarea,
       {"2 clases sin asignación en ASIGT para su materia y unidad: \"G1/1A\", \"MAT/1B\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorld world;
    WriteSoluc(world.work.path(), kNumericDayAndSlot, kSoluc);
    std::vector<TableRow> rows{mat, g1, mat_again};
    if (c.fields.size() < tables::Asignomt().size()) {
      for (TableRow& row : rows) row.pop_back();  // ESTAREA
    }
    WriteTable(world.work.path(), "ASIGNOMT", c.fields, rows);
    ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

    std::vector<std::string> assignments;
    for (const std::string& text : WarningTexts(world.report.warnings)) {
      // The other warnings are not at issue here. This fragment occurs in both the singular and
      // the plural wording.
      if (text.find("sin asignación") != std::string::npos) assignments.push_back(text);
    }
    EXPECT_EQ(assignments, c.warnings);
    // Written as before: the unit, its course, no subject, the activity's key.
    const std::vector<TeacherGroup> groups = ReadTeacherGroups(world.Output());
    ASSERT_FALSE(groups.empty());
    const std::vector<Fields>& activities = groups[0].activities;
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0].at("X_UNIDAD"), "U100");
    EXPECT_EQ(activities[0].at("X_OFERTAMATRIG"), "C10");
    EXPECT_EQ(activities[0].at("X_MATERIAOMG"), "");
    // Holds in both cases: without ESTAREA the lesson gains a warning, but its exported key still
    // comes from CODTAREA.
    EXPECT_EQ(activities[0].at("X_ACTIVIDAD"), "1000017");
  }
}

}  // namespace
}  // namespace tha::test

namespace tha::test {
namespace {

// The duty has neither unit nor assignment and appears in neither warning, although a TAREA lesson
// with a unit is counted in the earlier test. MAT with a blank unit appears in both, under "" and
// "MAT/". All three lessons are exported.
TEST(WrittenDocument, ADutyWithoutAUnitIsNoMissingUnitOrAssignmentButASubjectIs) {
  ExportWorld world;
  // A duty with its key in TAREA, then a subject lesson that lost its unit.
  WriteSoluc(world.work.path(), kNumericDayAndSlot, R"([
    ["GLA", 1, 1, "MAT", "1A", "", "A12", 1, "M"],
    ["GLA", 1, 2, "GUA", "", "T99", "", 2, "M"],
    ["GLA", 2, 1, "MAT", "", "", "", 3, "M"]
  ])");
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  EXPECT_EQ(world.report.activities, 3u);
  EXPECT_EQ(WarningTexts(world.report.warnings),
            (std::vector<std::string>{
                "1 clase con una unidad que no está en GRUPOST: \"\"",
                "1 clase sin asignación en ASIGT para su materia y unidad: \"MAT/\"",
                "3 profesores sin clases con día en SOLUC: \"O'N\", \"PJ\", \"gla\""}));
}

}  // namespace
}  // namespace tha::test
