// The program killed at random points of an import or an export, as a power cut would: after the
// next run's recovery the working directory holds exactly the old tables or exactly the new ones,
// and the output file is absent, old or complete. A killed export leaves the working directory as
// it was, and what it left beside its output goes with the next export.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;


constexpr int kKillsPerDirection = 30;

unsigned CountOperations(const std::vector<std::string>& args) {
  const ProcessResult result = RunProgramLine(args, "count");
  const std::string marker = "operaciones de archivo: ";
  const std::size_t at = result.err.find(marker);
  if (result.exit_code != 0 || at == std::string::npos) {
    ADD_FAILURE() << result.err;
    return 0;
  }
  return static_cast<unsigned>(std::stoul(result.err.substr(at + marker.size())));
}

TEST(InterruptedRunsTest, AnImportKilledAnywhereLeavesTheOldTablesOrTheNewOnes) {
  ScratchDir work, reference, inputs;
  const fs::path nivelex = WriteNivelex(inputs.path(), {{12, "ESO", "Secundaria"}});
  WriteFile(inputs / "viejo.xml", ExchangeXml(OneTeacherSchool("García")));
  WriteFile(inputs / "nuevo.xml", ExchangeXml(OneTeacherSchool("Martín")));
  const auto import = [&](const fs::path& directory, const std::string& file) {
    return std::vector<std::string>{"import", (inputs / file).string(), "--workdir",
                                    directory.string(), "--nivelex", nivelex.string()};
  };
  ASSERT_EQ(RunProgramLine(import(work.path(), "viejo.xml")).exit_code, 0);
  // The new set as a re-import over the old one writes it: every key keeps its code.
  ASSERT_EQ(RunProgramLine(import(reference.path(), "viejo.xml")).exit_code, 0);
  ASSERT_EQ(RunProgramLine(import(reference.path(), "nuevo.xml")).exit_code, 0);
  const Files old_files = Snapshot(work.path());
  const Files old_tables = Tables(work.path());
  const Files new_tables = Tables(reference.path());
  const unsigned operations = CountOperations(import(reference.path(), "nuevo.xml"));
  ASSERT_GT(operations, 50u);

  std::mt19937 random(20261212);
  std::uniform_int_distribution<unsigned> point(1, operations);
  int finished = 0;
  for (int kill = 0; kill < kKillsPerDirection; ++kill) {
    const unsigned at = point(random);
    SCOPED_TRACE("killed at operation " + std::to_string(at));
    Restore(work.path(), old_files);
    ASSERT_TRUE(KilledByFault(
        RunProgramLine(import(work.path(), "nuevo.xml"), "kill@" + std::to_string(at))));

    // Either direction's next run, or the recover command, first finishes what was cut short.
    const ProcessResult next =
        kill % 2 == 0 ? RunProgramLine({"recover", "--workdir", work.path().string()})
                      : RunProgramLine({"export", (inputs / "nuevo.xml").string(), "--workdir",
                                        work.path().string(), "--output",
                                        (inputs / "salida.xml").string()});
    if (next.out.find("terminado una sustitución") != std::string::npos) ++finished;
    const Files tables = Tables(work.path());
    if (tables != new_tables) {
      EXPECT_EQ(tables, old_tables);
    }
    EXPECT_FALSE(fs::exists(inputs / "salida.xml"));  // there is no SOLUC to export
  }
  EXPECT_GT(finished, 0);  // some kills fell inside a replacement
}

TEST(InterruptedRunsTest, AnExportKilledAnywhereLeavesTheOutputAbsentOldOrComplete) {
  ExportWorld world;
  const std::vector<std::string> args = {"export", world.input.string(), "--workdir",
                                         world.work.path().string()};
  ASSERT_EQ(RunProgramLine(args).exit_code, 0);
  const std::string complete = MaskFecha(ReadFile(world.Output())).bytes;
  const std::string old_output = ReadFile(world.Output());
  const Files tables = Snapshot(world.work.path());
  const unsigned operations = CountOperations(args);
  ASSERT_GT(operations, 3u);

  std::mt19937 random(1212);
  std::uniform_int_distribution<unsigned> point(1, operations);
  for (int kill = 0; kill < kKillsPerDirection; ++kill) {
    const unsigned at = point(random);
    const bool had_output = kill % 2 == 0;
    SCOPED_TRACE("killed at operation " + std::to_string(at));
    if (had_output) {
      WriteFile(world.Output(), old_output);
    } else {
      fs::remove(world.Output());
    }
    ASSERT_TRUE(KilledByFault(RunProgramLine(args, "kill@" + std::to_string(at))));
    EXPECT_EQ(Snapshot(world.work.path()), tables);

    if (fs::exists(world.Output())) {
      const std::string output = ReadFile(world.Output());
      if (output != old_output) {
        EXPECT_EQ(MaskFecha(output).bytes, complete);
      }
    }
    ASSERT_EQ(RunProgramLine(args).exit_code, 0);
    std::vector<std::string> beside_input;
    for (const auto& [name, bytes] : Snapshot(world.files.path())) beside_input.push_back(name);
    EXPECT_EQ(beside_input, (std::vector<std::string>{"ResultadoHoradexcentro.xml", "centro.xml"}));
    EXPECT_EQ(MaskFecha(ReadFile(world.Output())).bytes, complete);
    EXPECT_EQ(Snapshot(world.work.path()), tables);
  }
}

}  // namespace
}  // namespace tha::test

