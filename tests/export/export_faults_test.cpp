// A full disk or a failing disk at any file operation of an export: the run reports it, the
// earlier output stays as it was, and nothing is left beside the input or in the working
// directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "storage/faults/fault_injection.h"
#include "storage/file_system.h"

namespace tha::test {
namespace {

namespace faults = files::faults;

TEST(ExportFaultsTest, AFullDiskOrAWriteErrorKeepsTheEarlierOutputWhole) {
  ExportWorld world;
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  const std::string earlier = ReadFile(world.Output());
  const auto working_files = Snapshot(world.work.path());
  faults::Disarm();
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  const unsigned operations = faults::Operations();

  const std::vector<std::pair<faults::Kind, std::string>> kinds = {
      {faults::Kind::kDiskFull, "no queda espacio en el disco"},
      {faults::Kind::kIoError, "error de entrada/salida del disco"}};
  for (const auto& [kind, message] : kinds) {
    for (unsigned at = 1; at <= operations; ++at) {
      SCOPED_TRACE(message + " at operation " + std::to_string(at));
      WriteFile(world.Output(), earlier);
      faults::Arm(kind, at);
      bool completed = false;
      try {
        completed = world.Run() == RunOutcome::kCompleted;
      } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
      }
      faults::Disarm();
      EXPECT_TRUE(Snapshot(world.work.path()) == working_files);
      // A failed flush of the directory after the rename reports an error over a complete file.
      EXPECT_EQ(MaskFecha(ReadFile(world.Output())).bytes, MaskFecha(earlier).bytes);
      if (!completed) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Snapshot(world.files.path())) names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"ResultadoHoradexcentro.xml", "centro.xml"}));
      }
    }
  }
}

}  // namespace
}  // namespace tha::test
