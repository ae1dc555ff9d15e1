// A second instance of the program in a working directory where a conversion is under way, even
// in the middle of replacing the tables: every command refuses with a clear message and touches
// nothing, the half-done replacement included. A holder that was killed keeps nobody out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "storage/file_system.h"
#include "support/test_support.h"
#include "workdir/replacement_journal.h"
#include "workdir/table_backups.h"
#include "workdir/working_directory.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

TEST(SecondInstanceTest, EveryCommandIsRefusedWhileAConversionHoldsTheWorkingDirectory) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = world.work.path().string();
  // A backup for the restore to put back.
  ScratchDir backups;
  {
    backups::Writer writer(backups.path(), world.work.path());
    writer.Keep(world.work / "PROFT.DBF");
    writer.Commit({});
  }

  // The first instance, stopped between two renames of its replacement.
  std::optional<files::DirectoryLock> first = files::DirectoryLock::TryAcquire(world.work.path());
  ASSERT_TRUE(first.has_value());
  const fs::path staging = workdir::StagingPath(world.work.path());
  fs::create_directory(staging);
  WriteFile(staging / "PROFT.DBF", ReadFile(world.work / "PROFT.DBF"));
  const journal::Replacement replacement{staging, workdir::BackupPath(world.work.path()),
                                         {"PROFT.DBF"}, {"PROFT.DBF"}};
  journal::Begin(world.work.path(), replacement);
  fs::create_directory(replacement.backup);
  fs::rename(world.work / "PROFT.DBF", replacement.backup / "PROFT.DBF");

  const auto work_before = Snapshot(world.work.path());
  const auto staging_before = Snapshot(staging);
  const auto beside_input = Snapshot(world.files.path());
  const std::string refusal = "Otra conversión está trabajando en el directorio de trabajo '" +
                              work + "'. Espere a que termine.\n";
  const std::vector<std::vector<std::string>> commands = {
      {"import", world.input.string(), "--workdir", work, "--nivelex", nivelex.string()},
      {"export", world.input.string(), "--workdir", work},
      {"recover", "--workdir", work},
      {"restore", "--workdir", work, "--backups", backups.path().string()}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const ProcessResult result = RunProgramLine(command);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, refusal);
    EXPECT_TRUE(Snapshot(world.work.path()) == work_before);
    EXPECT_TRUE(Snapshot(staging) == staging_before);
    EXPECT_TRUE(Snapshot(world.files.path()) == beside_input);
  }

  // Once the first instance is gone, the next command finishes its replacement.
  first.reset();
  const ProcessResult recovered = RunProgramLine({"recover", "--workdir", work});
  EXPECT_EQ(recovered.exit_code, 0) << recovered.err;
  EXPECT_NE(recovered.out.find("terminado una sustitución"), std::string::npos) << recovered.out;
  EXPECT_TRUE(fs::exists(world.work / "PROFT.DBF"));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(journal::Pending(world.work.path()));
}

// A run killed while it holds the working directory keeps nobody out.
TEST(SecondInstanceTest, ARunKilledWhileItHoldsTheWorkingDirectoryKeepsNobodyOut) {
  ExportWorld world;
  const std::vector<std::string> args = {"export", world.input.string(), "--workdir",
                                         world.work.path().string()};
  const Files before = Snapshot(world.work.path());
  const ProcessResult killed = RunProgramLine(args, "kill@1");
  // Killed, not refused.
  ASSERT_TRUE(KilledByFault(killed)) << killed.exit_code << " " << killed.err;
  EXPECT_FALSE(fs::exists(world.Output()));

  const ProcessResult next = RunProgramLine(args);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_TRUE(fs::exists(world.Output()));
  EXPECT_TRUE(Snapshot(world.work.path()) == before);
}

}  // namespace
}  // namespace tha::test
