// The shipped command line carries no test hook: with THA_FAULT set it converts exactly as
// without, while the tests' build of it obeys the switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// The report names the backup of the replaced tables by the time it was made.
std::string BackupMasked(std::string report) {
  const std::string line = "Copia de las tablas sustituidas: ";
  const std::size_t at = report.find(line);
  if (at != std::string::npos) {
    const std::size_t from = at + line.size();
    report.replace(from, report.find('\n', from) - from, "...");
  }
  return report;
}

struct Runs {
  ProcessResult exported;
  ProcessResult imported;
  Files tables;
  std::string output;  // its date masked

  bool operator==(const Runs& other) const {
    const auto same = [](const ProcessResult& a, const ProcessResult& b) {
      return a.exit_code == b.exit_code && a.out == b.out && a.err == b.err;
    };
    return same(exported, other.exported) && same(imported, other.imported) &&
           tables == other.tables && output == other.output;
  }
};

TEST(ShippedProgramTest, IgnoresTheFaultSwitchOfTheTests) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = world.work.path().string();
  const Files initial = Snapshot(world.work.path());
  // An export of the world's timetable, then an import over its tables.
  const auto run_both = [&](const std::string& fault) {
    const std::string environment = fault.empty() ? "" : WithVariable("THA_FAULT", fault);
    Restore(world.work.path(), initial);
    fs::remove(world.Output());
    const auto run = [&](const std::vector<std::string>& args) {
      std::string line = environment + Quote(Utf8(ProgramPath("horadex-aulexa")));
      for (const std::string& arg : args) line += " " + Quote(arg);
      return RunCommand(line);
    };
    Runs runs;
    runs.exported = run({"export", world.input.string(), "--workdir", work});
    runs.imported = run({"import", world.input.string(), "--workdir", work, "--nivelex",
                         nivelex.string()});
    runs.imported.out = BackupMasked(runs.imported.out);
    runs.tables = Tables(world.work.path());
    if (fs::exists(world.Output())) runs.output = MaskFecha(ReadFile(world.Output())).bytes;
    return runs;
  };

  const Runs plain = run_both("");
  ASSERT_EQ(plain.exported.exit_code, 0) << plain.exported.err;
  ASSERT_EQ(plain.imported.exit_code, 0) << plain.imported.err;
  for (const std::string fault : {"count", "kill@1", "io-error@1", "disk-full@1", "kill@20"}) {
    SCOPED_TRACE(fault);
    EXPECT_TRUE(run_both(fault) == plain);
  }

  // The same switch stops the tests' build at once.
  const ProcessResult faulted =
      RunProgramLine({"export", world.input.string(), "--workdir", work}, "io-error@1");
  EXPECT_EQ(faulted.exit_code, 1);
  EXPECT_NE(faulted.err.find("error de entrada/salida del disco"), std::string::npos)
      << faulted.err;
}

}  // namespace
}  // namespace tha::test
