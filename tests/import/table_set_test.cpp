// The working tables replaced as one set, or not at all.
#include "import/table_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/file_system.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// The first list names tables without extension, each replaced by its staged file. The second
// holds whole file names that are removed and get no successor.
const TableSet kSet = {{"ASIGNOMT", "PROFT", "PERIODOS"}, {"JORNADAS.DBF"}};

// A working directory from an earlier run, with Horadex's own files beside it.
struct Directories {
  // The old and new contents differ in text, so a snapshot shows which version of a file is in
  // place. The index has a lower-case name, so it must be found whatever its case. SOLUC.DBF is in
  // neither list and has to survive.
  Directories() {
    WriteFile(work / "ASIGNOMT.DBF", "old asignomt");
    WriteFile(work / "asignomt.mdx", "old index");
    WriteFile(work / "PROFT.DBF", "old proft");
    WriteFile(work / "PERIODOS.DBF", "old periodos");
    WriteFile(work / "JORNADAS.DBF", "old jornadas");
    WriteFile(work / "SOLUC.DBF", "solution");
    WriteFile(staging / "ASIGNOMT.DBF", "new asignomt");
    WriteFile(staging / "PROFT.DBF", "new proft");
    WriteFile(staging / "PERIODOS.DBF", "new periodos");
  }
  ScratchDir work;
  ScratchDir staging;
};

TEST(TableSetTest, NewTablesReplaceTheOldWithTheirIndexesAndObsoleteFiles) {
  Directories dirs;
  ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet);

  // The index goes with its old table, since it would describe records that are no longer there.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ASIGNOMT.DBF", "new asignomt"},
      {"PERIODOS.DBF", "new periodos"},
      {"PROFT.DBF", "new proft"},
      {"SOLUC.DBF", "solution"}};
  EXPECT_EQ(Snapshot(dirs.work.path()), expected);
  // The staged files are moved, not copied, so nothing stays behind.
  EXPECT_TRUE(Snapshot(dirs.staging.path()).empty());
}

TEST(TableSetTest, AFailurePartWayPutsEverythingBack) {
  Directories dirs;
  fs::remove(dirs.staging / "PERIODOS.DBF");  // the last table cannot move in
  // Both snapshots are taken after the staged table is removed, so they show the state the call
  // finds. Putting everything back covers the staging folder too: tables already moved in must
  // return there.
  const auto work_before = Snapshot(dirs.work.path());
  const auto staging_before = Snapshot(dirs.staging.path());

  EXPECT_THROW(ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet), std::runtime_error);
  EXPECT_EQ(Snapshot(dirs.work.path()), work_before);  // no backup folder left either
  EXPECT_EQ(Snapshot(dirs.staging.path()), staging_before);
}

TEST(TableSetTest, ATableHeldByAnotherProgramStopsTheReplacementBeforeAnythingMoves) {
  Directories dirs;
  const auto work_before = Snapshot(dirs.work.path());
  files::LockedFile held = files::LockedFile::Open(dirs.work / "PROFT.DBF", files::LockMode::kShared);

  // The error is caught by hand because its kind and the file it names are checked, not just its
  // type.
  try {
    ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet);
    FAIL() << "no error";
  } catch (const files::FileError& error) {
    EXPECT_EQ(error.kind(), files::FileError::Kind::kInUse);
    EXPECT_NE(std::string(error.what()).find("PROFT.DBF"), std::string::npos) << error.what();
  }
  held.Close();
  EXPECT_EQ(Snapshot(dirs.work.path()), work_before);
}

}  // namespace
}  // namespace tha::test
