// A second instance of the program in a working directory where a conversion is under way, even
// in the middle of replacing the tables: every command refuses with a clear message and touches
// nothing, the half-done replacement included.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "storage/file_system.h"
#include "storage/replacement_journal.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

ProcessResult RunProgram(const std::vector<std::string>& args) {
  std::string line = Quote(Utf8(ProgramPath("horadex-aulexa")));
  for (const std::string& arg : args) line += " " + Quote(arg);
  return RunCommand(line);
}

TEST(SecondInstanceTest, EveryCommandIsRefusedWhileAConversionHoldsTheWorkingDirectory) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = world.work.path().string();

  // The first instance, stopped between two renames of its replacement.
  std::optional<files::DirectoryLock> first =
      files::DirectoryLock::TryAcquire(world.work.path(), ".horadex-aulexa.lock");
  ASSERT_TRUE(first.has_value());
  const fs::path staging = world.work / ".horadex-aulexa-staging";
  fs::create_directory(staging);
  WriteFile(staging / "PROFT.DBF", ReadFile(world.work / "PROFT.DBF"));
  const journal::Replacement replacement{staging, journal::BackupFolder(world.work.path()),
                                         {"PROFT.DBF"}, {"PROFT.DBF"}};
  journal::Begin(world.work.path(), replacement);
  fs::create_directory(replacement.backup);
  fs::rename(world.work / "PROFT.DBF", replacement.backup / "PROFT.DBF");

  const auto work_before = Snapshot(world.work.path());
  const auto staging_before = Snapshot(staging);
  const auto beside_input = Snapshot(world.files.path());
  const std::string refusal = "Otra conversión está trabajando en el directorio";
  const std::vector<std::vector<std::string>> commands = {
      {"import", world.input.string(), "--workdir", work, "--nivelex", nivelex.string()},
      {"export", world.input.string(), "--workdir", work},
      {"recover", "--workdir", work}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const ProcessResult result = RunProgram(command);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
    EXPECT_TRUE(Snapshot(world.work.path()) == work_before);
    EXPECT_TRUE(Snapshot(staging) == staging_before);
    EXPECT_TRUE(Snapshot(world.files.path()) == beside_input);
  }

  // Once the first instance is gone, the next command finishes its replacement.
  first.reset();
  const ProcessResult recovered = RunProgram({"recover", "--workdir", work});
  EXPECT_EQ(recovered.exit_code, 0) << recovered.err;
  EXPECT_NE(recovered.out.find("terminado una sustitución"), std::string::npos) << recovered.out;
  EXPECT_TRUE(fs::exists(world.work / "PROFT.DBF"));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(journal::Pending(world.work.path()));
}

}  // namespace
}  // namespace tha::test
