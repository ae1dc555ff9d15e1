// The working directory belongs to the timetable program: after any run of either direction,
// successful or not, and after the recover command, it holds the tables and nothing of the
// converter's (no lock file, no staging folder, no journal). An export, a run that fails before
// its replacement and a recover with nothing to do leave it as it was, byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "storage/file_system.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

TEST(WorkingDirectoryTest, EveryRunLeavesTheTablesAndNothingOfItsOwn) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = world.work.path().string();
  const std::vector<std::string> import = {"import", world.input.string(), "--workdir", work,
                                           "--nivelex", nivelex.string()};
  const std::vector<std::string> exported = {"export", world.input.string(), "--workdir", work};

  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string held;  // a table that another program holds meanwhile
    int exit_code;
    bool replaces_tables;
  };
  const std::vector<Case> cases = {
      {"an export", exported, "", 0, false},
      {"an export that cannot open SOLUC", exported, "SOLUC.DBF", 1, false},
      {"an import stopped at its replacement", import, "PROFT.DBF", 1, false},
      {"an import", import, "", 0, true},
      {"the recover command", {"recover", "--workdir", work}, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Files before = Snapshot(world.work.path());
    std::optional<files::LockedFile> held;
    if (!c.held.empty()) {
      held = files::LockedFile::Open(world.work / c.held, files::LockMode::kShared);
    }
    const ProcessResult result = RunProgramLine(c.args);
    held.reset();
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.replaces_tables) {
      std::vector<std::string> names;
      for (const auto& [name, bytes] : Snapshot(world.work.path())) names.push_back(name);
      for (const std::string& name : names) {
        EXPECT_TRUE(name.ends_with(".DBF")) << name;
      }
      EXPECT_NE(Snapshot(world.work.path()), before);
    } else {
      EXPECT_TRUE(Snapshot(world.work.path()) == before);
    }
  }
}

// A directory an earlier version worked in still has its lock file and its export note: the next
// run takes them away, and the tables stay as they were.
TEST(WorkingDirectoryTest, TheFilesOfEarlierVersionsGo) {
  ExportWorld world;
  const Files tables = Snapshot(world.work.path());
  WriteFile(world.work / ".horadex-aulexa.lock", "");
  WriteFile(world.work / ".horadex-aulexa-output", "Z:\\centro\\ResultadoHoradexcentro.xml");
  const ProcessResult result = RunProgramLine({"recover", "--workdir", world.work.path().string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Se han borrado los restos de una conversión interrumpida; las tablas no cambian.\n");
  EXPECT_TRUE(Snapshot(world.work.path()) == tables);
}

}  // namespace
}  // namespace tha::test
