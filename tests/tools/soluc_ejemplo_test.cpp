// The stand-in solver: a timetable without clashes, the same every time, with the gaps a real
// solution has (lessons without a day, lessons without a room).
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "dbase/dbase.h"
#include "import/import_fixtures.h"
#include "import/import_run.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Runs the solver as a separate process with the working directory as its one argument, quoted so
// that a path with spaces stays whole.
ProcessResult Solve(const fs::path& work) {
  return RunCommand(Quote(Utf8(ProgramPath("soluc-ejemplo"))) + " " + Quote(work.string()));
}

TEST(SolucEjemplo, PlacesEverySessionWithoutClashesAndTheSameEveryTime) {
  ScratchDir work;
  FakeHost host;
  host.file_answer = (SourceDir() / "examples" / "centro-ejemplo.xml").string();
  host.template_answer = "302";
  RunContext context{work.path(), SourceDir() / "examples", ""};
  // The import writes the tables the solver reads, so nothing after it makes sense if it fails.
  ASSERT_EQ(RunImport(context, host), RunOutcome::kCompleted);

  ProcessResult solved = Solve(work.path());
  ASSERT_EQ(solved.exit_code, 0) << solved.err;
  // Read before the second run, which writes a file of the same name.
  std::string first = ReadFile(work / "SOLUC.DBF");
  solved = Solve(work.path());
  ASSERT_EQ(solved.exit_code, 0) << solved.err;
  std::string second = ReadFile(work / "SOLUC.DBF");
  // The header's date of last update (bytes 1 to 3) is the only thing allowed to differ.
  ASSERT_GT(first.size(), 4u);
  first.replace(1, 3, "___");
  second.replace(1, 3, "___");
  EXPECT_EQ(first, second);

  dbase::Table asigt(work.path(), "ASIGT.DBF");
  asigt.Open(dbase::OpenMode::kShared);
  double sessions = 0;
  // HORAS counts sessions: a row with 3 calls for three lessons in the solution.
  for (asigt.First(); !asigt.Eof(); asigt.Next()) sessions += asigt.AsFloat("HORAS");

  // The leading letter keeps equal codes of different kinds apart, so group 101 and room 101 may
  // share a slot.
  std::set<std::tuple<char, std::string, int, int>> taken;  // who, code, day, slot
  int lessons = 0, subject_lessons = 0, without_day = 0, without_room = 0;
  dbase::Table soluc(work.path(), "SOLUC.DBF");
  soluc.Open(dbase::OpenMode::kShared);
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    ++lessons;
    if (soluc.AsText("TAREA").empty()) ++subject_lessons;
    const int day = soluc.AsInteger("DIA");
    const int hour = soluc.AsInteger("HORA");
    // Counted before the day is looked at, so lessons without a day are included.
    if (soluc.AsText("AULA").empty()) ++without_room;
    // Day 0 means not placed. Such lessons would otherwise seem to clash with each other on day 0.
    if (day == 0) {
      ++without_day;
      continue;
    }
    for (const auto& [who, field] : {std::pair{'P', "PROF"}, {'G', "CODGRUPO"}, {'A', "AULA"}}) {
      const std::string code = soluc.AsText(field);
      if (code.empty()) continue;
      // The insertion reports false when the same teacher, group or room already has that day and
      // slot.
      EXPECT_TRUE(taken.insert({who, code, day, hour}).second)
          << field << " " << code << " twice on day " << day << " slot " << hour;
    }
  }
  EXPECT_EQ(subject_lessons, static_cast<int>(sessions));
  EXPECT_GT(without_day, 0);
  // The division drops the remainder: of 259 lessons, at most 24 may lack a day.
  EXPECT_LT(without_day, lessons / 10);
  EXPECT_GT(without_room, 0);
}

TEST(SolucEjemplo, AWorkingDirectoryWithoutTablesIsAnErrorAndWritesNothing) {
  ScratchDir work;
  const ProcessResult solved = Solve(work.path());
  EXPECT_EQ(solved.exit_code, 1);
  EXPECT_FALSE(solved.err.empty());
  EXPECT_FALSE(fs::exists(work / "SOLUC.DBF"));
}

}  // namespace
}  // namespace tha::test
