// A table held open by another Windows program, as the timetable product holds its tables while it
// works: the command line reads it where the program's share mode lets it, and a conversion that
// would replace it refuses, names it and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/dump_fixtures.h"
#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/held_file_windows.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Another Windows program holding the table, as the timetable product does: refused while its
// share mode forbids our open, read when it lets others read and write.
TEST(DumpCommand, ATableHeldByAnotherWindowsProgram) {
  ScratchDir dir;
  const fs::path table = MakeTable(dir.path());
  {
    HeldFile held(table, "none");
    const ProcessResult busy = Dump({Utf8(table)});
    EXPECT_EQ(busy.exit_code, 1);
    EXPECT_NE(busy.err.find("está en uso"), std::string::npos) << busy.err;
    EXPECT_EQ(busy.out, "");
  }
  HeldFile held(table, "readwrite");
  const ProcessResult shared = Dump({Utf8(table)});
  EXPECT_EQ(shared.exit_code, 0) << shared.err;
  EXPECT_TRUE(shared.out.starts_with("CASIG,HORAS,ORDEN,ESTAREA\n")) << shared.out;
}

// The timetable product keeps its tables open while it works, whatever share mode it opens them
// with: an import or an export then refuses, names the table in use and changes nothing.
TEST(SecondInstanceTest, ATableHeldOpenByAnotherWindowsProgramStopsImportAndExport) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = Utf8(world.work.path());
  struct Case {
    std::string table;
    std::vector<std::string> command;
  };
  const std::vector<Case> cases = {
      {"PROFT.DBF",
       {"import", Utf8(world.input), "--workdir", work, "--nivelex", Utf8(nivelex)}},
      {"SOLUC.DBF", {"export", Utf8(world.input), "--workdir", work}},
  };
  const Files work_before = Snapshot(world.work.path());
  const Files beside_input = Snapshot(world.files.path());
  for (const Case& c : cases) {
    for (const std::string share : {"none", "read", "readwrite"}) {
      SCOPED_TRACE(c.command.front() + ", " + c.table + " held with share " + share);
      ProcessResult result;
      {
        HeldFile held(world.work / c.table, share);
        result = RunProgramLine(c.command);
      }
      EXPECT_EQ(result.exit_code, 1) << result.err;
      EXPECT_NE(result.err.find(c.table), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("en uso"), std::string::npos) << result.err;
      EXPECT_TRUE(Snapshot(world.work.path()) == work_before);
      EXPECT_TRUE(Snapshot(world.files.path()) == beside_input);
    }
  }
}

}  // namespace
}  // namespace tha::test
