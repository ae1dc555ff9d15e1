// The solved timetable an export reads: a missing SOLUC asks for a solve first, and a SOLUC
// older than the tables of a new import is flagged before the school sends wrong lessons on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

const char* const kStale =
    "SOLUC.DBF es anterior a la última importación desde Aulexa: sus códigos pueden nombrar "
    "ahora a otros profesores, unidades o materias. Resuelva de nuevo el horario en Horadex y "
    "vuelva a exportar.";

struct Cycle {
  Cycle() {
    fs::create_directory(work);
    fs::copy_file(SourceDir() / "examples" / "centro-ejemplo.xml", xml);
  }
  ProcessResult Import() {
    return RunProgramLine({"import", Utf8(xml), "--workdir", Utf8(work), "--nivelex",
                           Utf8(SourceDir() / "examples" / "NIVELEX.DBF"), "--template", "301"});
  }
  ProcessResult Solve() {
    return RunCommand(Quote(Utf8(ProgramPath("soluc-ejemplo"))) + " " + Quote(Utf8(work)));
  }
  ProcessResult Export(std::vector<std::string> more = {}) {
    std::vector<std::string> line = {"export", Utf8(xml), "--workdir", Utf8(work)};
    line.insert(line.end(), more.begin(), more.end());
    return RunProgramLine(line);
  }

  ScratchDir scratch;
  fs::path work = scratch / "HTEMP";
  fs::path xml = scratch / "centro-ejemplo.xml";
};

TEST(SolvedTimetableTest, AMissingSolutionAsksForASolveFirst) {
  Cycle cycle;
  ASSERT_EQ(cycle.Import().exit_code, 0);
  const Files before = Snapshot(cycle.work);
  const ProcessResult result = cycle.Export();
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_EQ(result.err.rfind("No existe la tabla", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("SOLUC.DBF"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\nHoradex escribe SOLUC.DBF al resolver el horario: resuélvalo en "
                            "Horadex antes de exportar.\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(Snapshot(cycle.work) == before);
  EXPECT_FALSE(fs::exists(cycle.scratch / "ResultadoHoradexcentro-ejemplo.xml"));
}

TEST(SolvedTimetableTest, ASolutionOlderThanTheLastImportIsFlaggedFirst) {
  Cycle cycle;
  ASSERT_EQ(cycle.Import().exit_code, 0);
  ASSERT_EQ(cycle.Solve().exit_code, 0);
  const ProcessResult fresh = cycle.Export();
  ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_EQ(fresh.out.find(kStale), std::string::npos) << fresh.out;

  // Imported again without solving again: the summary opens with the warning, and the full
  // list of warnings has it first.
  ASSERT_EQ(cycle.Import().exit_code, 0);
  const ProcessResult stale = cycle.Export({"--verbose"});
  ASSERT_EQ(stale.exit_code, 0) << stale.err;
  EXPECT_EQ(stale.out.rfind(std::string(kStale) + "\nArchivo escrito: ", 0), 0u) << stale.out;
  EXPECT_NE(stale.out.find("):\n  - " + std::string(kStale) + "\n"), std::string::npos)
      << stale.out;

  ASSERT_EQ(cycle.Solve().exit_code, 0);
  EXPECT_EQ(cycle.Export().out.find(kStale), std::string::npos);
}

}  // namespace
}  // namespace tha::test
