// The benchmark's invented school: the same seed gives the same school, and the school goes
// through both directions with every lesson written from the first row of each table that a walk
// from the first record would find.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/invented_school.h"
#include "export/export_run.h"
#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "import/import_run.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

using Row = std::map<std::string, std::string>;  // field name -> text

// Loads a whole table as text, keeping the record order, on which the search for the first match
// depends.
std::vector<Row> ReadAll(const fs::path& directory, const std::string& file) {
  dbase::Table table(directory, file);
  table.Open(dbase::OpenMode::kShared);
  std::vector<Row> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    Row& row = rows.emplace_back();
    for (const dbase::FieldInfo& field : table.Fields()) row[field.name] = table.AsText(field.name);
  }
  return rows;
}

// The first row whose fields hold the values, walking from the first record.
const Row* FirstRow(const std::vector<Row>& rows, const Row& wanted) {
  for (const Row& row : rows) {
    // An empty set of wanted values matches the first row. A field name the table lacks makes at()
    // throw, unless an earlier field has already differed.
    bool equal = true;
    for (const auto& [field, value] : wanted) equal = equal && row.at(field) == value;
    if (equal) return &row;
  }
  // The pointer returned points into the caller's vector and lasts only while that vector is
  // unchanged; null means no match.
  return nullptr;
}

// Gives an empty text when no row matches, so a missing row and an empty field look the same: the
// export is expected to write nothing in both cases.
std::string Field(const std::vector<Row>& rows, const Row& wanted, const std::string& field) {
  const Row* row = FirstRow(rows, wanted);
  return row == nullptr ? "" : row->at(field);
}

TEST(InventedSchool, TheSameSeedGivesTheSameSchool) {
  const bench::SchoolSize small = bench::SmallSchool();
  for (const bench::Shape shape : {bench::Shape::kUsual, bench::Shape::kCollisions}) {
    EXPECT_EQ(bench::SchoolXml(small, shape, 7), bench::SchoolXml(small, shape, 7));
    // A different seed must change the school, or the equality above would also hold for a
    // generator that ignores its seed.
    EXPECT_NE(bench::SchoolXml(small, shape, 7), bench::SchoolXml(small, shape, 8));
  }
}

class InventedSchoolShapes : public testing::TestWithParam<bench::Shape> {};

// The shape's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BothShapes, InventedSchoolShapes,
                         testing::Values(bench::Shape::kUsual, bench::Shape::kCollisions),
                         [](const auto& info) { return std::string(bench::ShapeName(info.param)); });

TEST_P(InventedSchoolShapes, EveryLessonIsWrittenFromTheFirstMatchingRows) {
  const bench::SchoolSize size = bench::SmallSchool();
  ScratchDir dir;
  fs::create_directory(dir / "programa");
  fs::create_directory(dir / "htemp");
  const fs::path xml = dir / "centro.xml";
  // The same size and seed 11 go to WriteSoluc below, so that the lessons belong to this school.
  WriteFile(xml, bench::SchoolXml(size, GetParam(), 11));
  bench::WriteLevelTable(size, dir / "programa");
  RunContext context;
  context.working_directory = dir / "htemp";
  context.program_directory = dir / "programa";
  bench::SchoolHost host(xml);
  ASSERT_EQ(RunImport(context, host), RunOutcome::kCompleted);
  // The import does not make the lessons table; it is written here, between the two runs, because
  // the export reads it.
  bench::WriteSoluc(size, 11, dir / "htemp");
  ExportReport report;
  ASSERT_EQ(RunExport(context, host, &report), RunOutcome::kCompleted);

  const fs::path work = dir / "htemp";
  // The expected values come from the tables themselves by a plain walk, independent of how the
  // export looks rows up.
  const std::vector<Row> teachers = ReadAll(work, "PROFT.DBF");
  const std::vector<Row> lessons = ReadAll(work, "SOLUC.DBF");
  const std::vector<Row> assignments = ReadAll(work, "ASIGT.DBF");
  const std::vector<Row> units = ReadAll(work, "GRUPOST.DBF");
  const std::vector<Row> slots = ReadAll(work, "DIASHORAST.DBF");
  ASSERT_EQ(lessons.size(), static_cast<std::size_t>(size.lessons));

  const ExchangeDocument written = ExchangeDocument::Load(report.output);
  const NodeList groups = SectionRecords(
      written, "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"HORARIOS_REGULARES\"]/grupo_datos");
  // Groups and teachers are paired by position below, so the counts must agree first.
  ASSERT_EQ(groups.size(), teachers.size());
  std::size_t activities = 0;
  for (std::size_t t = 0; t < teachers.size(); ++t) {
    std::vector<const Row*> own;
    for (const Row& lesson : lessons) {
      // A lesson whose day is "0" or empty is expected to have no activity in the output.
      if (lesson.at("PROF") == teachers[t].at("ABREV") && lesson.at("DIA") != "0" &&
          !lesson.at("DIA").empty()) {
        own.push_back(&lesson);
      }
    }
    std::vector<pugi::xml_node> children;
    for (const pugi::xml_node child : groups[t].children("grupo_datos")) children.push_back(child);
    // Checked before the loop, which uses one index for both lists and relies on lessons keeping
    // their table order within a teacher.
    ASSERT_EQ(children.size(), own.size()) << teachers[t].at("ABREV");
    for (std::size_t k = 0; k < own.size(); ++k) {
      const Row& lesson = *own[k];
      const NodeList fields = RecordFields(children[k]);
      // The key is the two texts joined, not added: day "2" and hour "3" look for DIHO "23".
      const Row slot_key{{"DIHO", lesson.at("DIA") + lesson.at("HORA")}};
      // Both fields must match in the same row; the subject alone could find another group's
      // assignment.
      const Row assignment_key{{"CASIG", lesson.at("ASIG")}, {"CGRUP", lesson.at("CODGRUPO")}};
      EXPECT_EQ(FieldText(fields, 0), Field(slots, slot_key, "DIA"));
      EXPECT_EQ(FieldText(fields, 1), Field(slots, slot_key, "CODDIHO"));
      // The lesson holds the unit's ABREV, while the file must carry its CLAVE. The field at index
      // 2 is not compared.
      EXPECT_EQ(FieldText(fields, 3), Field(units, {{"ABREV", lesson.at("CODGRUPO")}}, "CLAVE"));
      EXPECT_EQ(FieldText(fields, 4), Field(assignments, assignment_key, "CLAVECURSO"));
      EXPECT_EQ(FieldText(fields, 5), Field(assignments, assignment_key, "CLAVE"));
    }
    activities += own.size();
  }
  EXPECT_EQ(report.activities, activities);
  // Keeps the comparison from passing on next to nothing: of 1000 lessons, more than 900 must have
  // been written.
  EXPECT_GT(activities, lessons.size() * 9 / 10);  // a few lessons have no day
}

}  // namespace
}  // namespace tha::test
