// The working tables replaced as one set, or not at all.
#include "workdir/replacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/faults/fault_injection.h"
#include "storage/file_system.h"
#include "support/test_support.h"
#include "workdir/replacement_journal.h"
#include "workdir/working_directory.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// The first list names tables without their extension, and their new versions come from staging.
// The second names whole files that go without a successor. SOLUC.DBF is in neither list and has
// to stay as it is.
const workdir::TableSet kSet = {{"ASIGNOMT", "PROFT", "PERIODOS"}, {"JORNADAS.DBF"}};

// A working directory from an earlier run, with Horadex's own files beside it.
struct Directories {
  // The index is in lower case while its table is in capitals, so the replacement has to pair them
  // without regard to case. Staging has no index and no JORNADAS.DBF.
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
  // Both folders exist before the constructor's body writes into them, because members are
  // initialised first.
  ScratchDir work;
  ScratchDir staging;
};

TEST(TableSetTest, NewTablesReplaceTheOldWithTheirIndexesAndObsoleteFiles) {
  Directories dirs;
  workdir::ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet);

  // The comparison is exact, so the absence of asignomt.mdx and JORNADAS.DBF here is what proves
  // their removal.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ASIGNOMT.DBF", "new asignomt"},
      {"PERIODOS.DBF", "new periodos"},
      {"PROFT.DBF", "new proft"},
      {"SOLUC.DBF", "solution"}};
  EXPECT_EQ(Snapshot(dirs.work.path()), expected);
  EXPECT_TRUE(Snapshot(dirs.staging.path()).empty());
}

TEST(TableSetTest, AFailurePartWayPutsEverythingBack) {
  Directories dirs;
  fs::remove(dirs.staging / "PERIODOS.DBF");  // the last table cannot move in
  // Taken after the removal above, so staging is expected to get back just the two tables it still
  // had.
  const auto work_before = Snapshot(dirs.work.path());
  const auto staging_before = Snapshot(dirs.staging.path());

  EXPECT_THROW(workdir::ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet),
               std::runtime_error);
  EXPECT_EQ(Snapshot(dirs.work.path()), work_before);  // no backup folder left either
  EXPECT_EQ(Snapshot(dirs.staging.path()), staging_before);
}

TEST(TableSetTest, ATableHeldByAnotherProgramStopsTheReplacementBeforeAnythingMoves) {
  Directories dirs;
  const auto work_before = Snapshot(dirs.work.path());
  // A shared lock is enough to stop the replacement; the other program need not be writing.
  files::LockedFile held = files::LockedFile::Open(dirs.work / "PROFT.DBF", files::LockMode::kShared);

  try {
    workdir::ReplaceTableSet(dirs.work.path(), dirs.staging.path(), kSet);
    FAIL() << "no error";
  } catch (const files::FileError& error) {
    EXPECT_EQ(error.kind(), files::FileError::Kind::kInUse);
    EXPECT_NE(std::string(error.what()).find("PROFT.DBF"), std::string::npos) << error.what();
  }
  held.Close();
  EXPECT_EQ(Snapshot(dirs.work.path()), work_before);
}

// A replacement cut short anywhere, moving forward or moving back, is finished by the recovery
// the next run starts with: the new set, nothing of the old one, no journal, no folders left.
TEST(TableSetTest, RecoveryFinishesAReplacementCutShortAtAnyPoint) {
  const std::vector<std::pair<std::string, std::string>> finished = {
      {"ASIGNOMT.DBF", "new asignomt"},
      {"PERIODOS.DBF", "new periodos"},
      {"PROFT.DBF", "new proft"},
      {"SOLUC.DBF", "solution"}};
  for (const bool moving_back : {false, true}) {
    // Each round makes the fault strike one operation later, and the loop ends with the first
    // round that raises no error. If the move takes 7 operations, rounds 1 to 7 are cut and round
    // 8 runs through, with its recovery checked as well.
    for (unsigned at = 1;; ++at) {
      SCOPED_TRACE((moving_back ? "moving back, operation " : "operation ") + std::to_string(at));
      Directories dirs;
      // The old files include the index and the obsolete table, the new ones only what staging
      // holds. The lists are written out by hand because the journal functions are called directly
      // here, without ReplaceTableSet.
      const journal::Replacement replacement{dirs.staging.path(),
                                             workdir::BackupPath(dirs.work.path()),
                                             {"ASIGNOMT.DBF", "JORNADAS.DBF", "PERIODOS.DBF",
                                              "PROFT.DBF", "asignomt.mdx"},
                                             {"ASIGNOMT.DBF", "PROFT.DBF", "PERIODOS.DBF"}};
      journal::Begin(dirs.work.path(), replacement);
      // The forward move is completed before the fault is armed, so the count covers only the
      // operations of the way back.
      if (moving_back) journal::Finish(dirs.work.path(), replacement);
      files::faults::Arm(files::faults::Kind::kIoError, at);
      bool cut = false;
      try {
        moving_back ? journal::RollBack(dirs.work.path(), replacement)
                    : journal::Finish(dirs.work.path(), replacement);
      } catch (const files::FileError&) {
        cut = true;
      }
      // A fault not yet reached would otherwise strike inside the recovery.
      files::faults::Disarm();
      // Recovery goes forward even when the rollback was cut or had run to its end. It also
      // reports kFinished in the round without a cut, so neither Finish nor RollBack closes the
      // replacement by itself.
      EXPECT_EQ(workdir::Recover(dirs.work.path()), workdir::Recovery::kFinished);
      EXPECT_EQ(Snapshot(dirs.work.path()), finished);
      EXPECT_FALSE(fs::exists(dirs.staging.path()));
      if (!cut) break;
    }
  }
}

TEST(TableSetTest, ADamagedJournalStopsTheRecoveryWithoutMovingAnything) {
  // An empty journal, one naming a path outside the directory, and one without the closing line
  // "fin".
  for (const std::string text : {"", "horadex-aulexa sustitucion 1\nold ../../etc/passwd\nfin\n",
                                  "horadex-aulexa sustitucion 1\nstaging /tmp\nnew PROFT.DBF\n"}) {
    SCOPED_TRACE(text);
    Directories dirs;
    WriteFile(workdir::JournalPath(dirs.work.path()), text);
    const auto before = Snapshot(dirs.work.path());
    try {
      workdir::Recover(dirs.work.path());
      // Records the failure without leaving the test, so the snapshot is still compared and the
      // remaining texts are tried.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("está dañado"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Snapshot(dirs.work.path()), before);
  }
}

TEST(TableSetTest, RecoveryClearsWhatARunKilledBeforeItsJournalLeft) {
  Directories dirs;
  fs::create_directory(dirs.work / ".horadex-aulexa-staging");
  WriteFile(dirs.work / ".horadex-aulexa-staging" / "PROFT.DBF", "half a table");
  // The text breaks off in the middle of its first line, as when the writing of the journal itself
  // was interrupted.
  WriteFile(dirs.work / ".horadex-aulexa-journal.123-0.tmp", "horadex-aulexa sus");
  const auto work_before = Snapshot(dirs.work.path());

  EXPECT_EQ(workdir::Recover(dirs.work.path()), workdir::Recovery::kCleared);
  auto expected = work_before;
  // The names starting with a dot are the leftovers; dropping them from the earlier snapshot gives
  // what must remain, with every table unchanged.
  std::erase_if(expected, [](const auto& file) { return file.first.starts_with("."); });
  EXPECT_EQ(Snapshot(dirs.work.path()), expected);
  // A second recovery finds nothing to do, which shows that the first left no remains.
  EXPECT_EQ(workdir::Recover(dirs.work.path()), workdir::Recovery::kNothing);
}

}  // namespace
}  // namespace tha::test
