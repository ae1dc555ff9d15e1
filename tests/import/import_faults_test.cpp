// A full disk or a failing disk at any file operation of an import: the working directory holds
// the old set of tables or the new one, never a mix nor anything else, and the error says what
// happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_fixtures.h"
#include "storage/faults/fault_injection.h"
#include "storage/file_system.h"
#include "workdir/replacement_journal.h"
#include "workdir/working_directory.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;
namespace faults = files::faults;


// The small school with an activity as well.
std::vector<Section> School(const std::string& surname) {
  std::vector<Section> school = OneTeacherSchool(surname);
  school.insert(school.begin() + 1, {"ACTIVIDADES", {{"A", "7", "Guardia"}}});
  return school;
}

struct FaultWorld {
  FaultWorld() {
    WriteNivelex(program.path(), {{12, "ESO", "Secundaria"}});
    WriteFile(inputs / "viejo.xml", ExchangeXml(School("García")));
    WriteFile(inputs / "nuevo.xml", ExchangeXml(School("Martín")));
    Import(work.path(), "viejo.xml");
    old_files = Snapshot(work.path());
    old_tables = Tables(work.path());
    // The new set as a re-import over the old one writes it: every key keeps its code.
    ScratchDir reference;
    Import(reference.path(), "viejo.xml");
    Import(reference.path(), "nuevo.xml");
    new_tables = Tables(reference.path());
  }
  ~FaultWorld() { faults::Disarm(); }

  void Import(const fs::path& directory, const std::string& file) {
    RunContext context{directory, program.path(), {}};
    FakeHost host;
    host.file_answer = files::PathText(inputs / file);
    RunImport(context, host);
  }

  ScratchDir program, inputs, work;
  Files old_files;
  Files old_tables;
  Files new_tables;
};

TEST(ImportFaultsTest, AFullDiskOrAWriteErrorAtAnyOperationLeavesTheOldTablesOrTheNewOnes) {
  FaultWorld world;
  faults::Disarm();
  world.Import(world.work.path(), "nuevo.xml");
  const unsigned operations = faults::Operations();
  ASSERT_GT(operations, 50u);

  const std::vector<std::pair<faults::Kind, std::string>> kinds = {
      {faults::Kind::kDiskFull, "no queda espacio en el disco"},
      {faults::Kind::kIoError, "error de entrada/salida del disco"}};
  for (const auto& [kind, message] : kinds) {
    int failed = 0;
    for (unsigned at = 1; at <= operations; ++at) {
      SCOPED_TRACE(message + " at operation " + std::to_string(at));
      Restore(world.work.path(), world.old_files);
      faults::Arm(kind, at);
      bool completed = false;
      try {
        world.Import(world.work.path(), "nuevo.xml");
        completed = true;
      } catch (const std::exception& error) {
        ++failed;
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
      }
      faults::Disarm();
      // Beside the tables, only a journal for the next run to finish may stay.
      if (!journal::Pending(world.work.path())) {
        if (completed) {
          EXPECT_EQ(Tables(world.work.path()), world.new_tables);
        } else {
          EXPECT_EQ(Snapshot(world.work.path()), world.old_files);
        }
      }
      workdir::Hold{world.work.path()};  // what the next run does first
      const Files tables = Tables(world.work.path());
      if (tables != world.new_tables) {
        EXPECT_EQ(tables, world.old_tables);
      }
    }
    EXPECT_GT(failed, 40);
  }
}

}  // namespace
}  // namespace tha::test
