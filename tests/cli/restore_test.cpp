// The way back from an import, through the real program: the tables an import replaced come back
// byte for byte, a restore cut short anywhere leaves one whole set, the backups lie in the user's
// own data folder or where --backups says, and one that cannot be written stops the import before
// anything changes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/file_system.h"
#include "support/test_support.h"
#include "workdir/table_backups.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// The rest of the output line after this text is the backup's folder, so the tests read it with
// After up to the line break.
constexpr const char* kBackupLine = "Copia de las tablas sustituidas: ";

// Works on its own copy of the text, one match at a time. `from` must not be empty: an empty
// string is found at any position, and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Steps over the text just put in, so a `to` that contains `from` is not replaced again: "a"
    // to "aa" in "a" moves from 0 to 2 and stops.
    at += to.size();
  }
  return text;
}

// The text after `marker` in `text` up to `end`; empty when the marker is missing.
std::string After(const std::string& text, const std::string& marker, char end) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t from = at + marker.size();
  // In "x: abc\n" with marker "x: ", the text starts at 3, the end is found at 6, and 3 characters
  // come back. If `end` is missing, the length is huge and substr cuts it at the end of the text.
  return text.substr(from, text.find(end, from) - from);
}

// The example school as the platform exported it (A) and once more after a subject was renamed
// (B), a working directory, and a folder for the backups.
struct RestoreWorld {
  // The backups folder is not created here: one test checks that a first import leaves it absent.
  RestoreWorld() {
    fs::create_directory(work);
    const std::string example = ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml");
    WriteFile(school_a, example);
    WriteFile(school_b, Replaced(example, "Lengua Castellana y Literatura", "Lengua y Literatura"));
  }
  // Builds the arguments without running anything. `--backups` and its value must stay last: one
  // test overwrites the last argument to change the folder, another drops the last two to leave
  // the option out.
  std::vector<std::string> Import(const fs::path& school) const {
    return {"import",     Utf8(school), "--workdir", Utf8(work), "--template", "301",
            "--nivelex",  Utf8(SourceDir() / "examples" / "NIVELEX.DBF"),
            "--backups",  Utf8(backups)};
  }
  // Extra arguments go at the end: `--list`, or the name of the backup to restore. This is not the
  // Restore called with a folder and its files, which the kill test uses to reset the tables.
  std::vector<std::string> Restore(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"restore", "--workdir", Utf8(work), "--backups",
                                     Utf8(backups)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // Must stay the first member: members are initialised in the order they are declared, and the
  // paths below are built from it.
  ScratchDir scratch;
  fs::path work = scratch / "HTEMP";
  fs::path backups = scratch / "copias";
  fs::path school_a = scratch / "centro-a.xml";
  fs::path school_b = scratch / "centro-b.xml";
};

// Importing B over A keeps a backup of A. Restoring brings A back and first keeps B, and restoring
// that second backup by name brings B back.
TEST(RestoreTest, ARestoreBringsTheEarlierTablesBackByteForByteAndCanBeTakenBack) {
  RestoreWorld world;
  ASSERT_EQ(RunProgramLine(world.Import(world.school_a)).exit_code, 0);
  const Files tables_a = Snapshot(world.work);
  const ProcessResult second = RunProgramLine(world.Import(world.school_b));
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const Files tables_b = Snapshot(world.work);
  // If the renamed subject were not in the example, both sets would be equal and the comparisons
  // below would prove nothing.
  ASSERT_NE(tables_a, tables_b);
  const fs::path backup = files::PathFromUtf8(After(second.out, kBackupLine, '\n'));
  // A backup lies two levels below the root: a folder for the working directory, then one for the
  // backup itself.
  EXPECT_EQ(backup.parent_path().parent_path(), world.backups) << second.out;

  const ProcessResult list = RunProgramLine(world.Restore({"--list"}));
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_NE(list.out.find("de la más antigua a la más reciente:\n\n" + Utf8(backup.filename()) +
                          "  (la más reciente)\n"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("  sustituidas al importar " + Utf8(world.school_b) + "\n"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("  filas: ASIGNOMT "), std::string::npos) << list.out;

  // A name that matches no backup is a usage error that lists the names there are, and the tables
  // stay as they were.
  const ProcessResult unknown = RunProgramLine(world.Restore({"2001-01-01_00-00-00"}));
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("Las copias son:\n  " + Utf8(backup.filename()) +
                             "\nUso: horadex-aulexa restore"),
            std::string::npos)
      << unknown.err;
  EXPECT_EQ(Snapshot(world.work), tables_b);

  const ProcessResult restored = RunProgramLine(world.Restore());
  EXPECT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(Snapshot(world.work), tables_a);
  EXPECT_EQ(restored.out.find("SOLUC"), std::string::npos) << restored.out;
  // The tables it replaced were kept first, and come back the same way.
  const std::string kept = After(restored.out, "se han guardado antes en la copia ", ' ');
  // The name is read up to the next space, which works because names of the form
  // 2001-01-01_00-00-00 hold none.
  ASSERT_FALSE(kept.empty()) << restored.out;
  EXPECT_EQ(RunProgramLine(world.Restore({kept})).exit_code, 0);
  EXPECT_EQ(Snapshot(world.work), tables_b);
}

TEST(RestoreTest, ARestoreKilledAnywhereLeavesOneWholeSetAndRecoverFinishesIt) {
  RestoreWorld world;
  ASSERT_EQ(RunProgramLine(world.Import(world.school_a)).exit_code, 0);
  const Files tables_a = Snapshot(world.work);
  ASSERT_EQ(RunProgramLine(world.Import(world.school_b)).exit_code, 0);
  const Files tables_b = Snapshot(world.work);
  // The copy lies outside the backups folder because a restore adds to that folder and reset()
  // deletes it.
  const fs::path saved = world.scratch / "copias-guardadas";
  fs::copy(world.backups, saved, fs::copy_options::recursive);
  const std::vector<backups::Backup> before = backups::List(world.backups, world.work);
  // The first import replaced no tables, so just the second one left a backup.
  ASSERT_EQ(before.size(), 1u);
  // The last two parts of the backup's path, kept apart from the root so that the same backup can
  // be found under `saved`.
  const fs::path directory_folder = before.front().folder.parent_path().filename();
  const fs::path backup_name = before.front().folder.filename();
  // Puts back the tables and the backups. A killed restore may already have kept the tables it was
  // replacing, and the next pass would then start from a different list of backups.
  const auto reset = [&] {
    Restore(world.work, tables_b);
    fs::remove_all(world.backups);
    fs::copy(saved, world.backups, fs::copy_options::recursive);
  };
  // Whatever this run changes is undone by the reset() that opens each pass.
  const ProcessResult counted = RunProgramLine(world.Restore(), "count");
  ASSERT_EQ(counted.exit_code, 0) << counted.err;
  const unsigned operations = static_cast<unsigned>(
      std::stoul(After(counted.err, "operaciones de archivo: ", '\n')));
  ASSERT_GT(operations, 50u);

  // The fixed seed repeats the same points with the same standard library; the distribution may
  // differ in another, so the trace names the operation.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<unsigned> point(1, operations);
  int finished = 0;
  for (int kill = 0; kill < 30; ++kill) {
    const unsigned at = point(random);
    SCOPED_TRACE("killed at operation " + std::to_string(at));
    reset();
    // A run that ended by itself would say nothing about interruptions, so the kill must really
    // have happened.
    ASSERT_TRUE(KilledByFault(RunProgramLine(world.Restore(), "kill@" + std::to_string(at))));
    const ProcessResult recovered = RunProgramLine({"recover", "--workdir", Utf8(world.work)});
    EXPECT_EQ(recovered.exit_code, 0) << recovered.err;
    if (recovered.out.find("terminado una sustitución") != std::string::npos) ++finished;
    const Files tables = Snapshot(world.work);
    // Either whole set will do; a mixture of the two equals neither and fails.
    if (tables != tables_a) {
      EXPECT_EQ(tables, tables_b);
    }
    // The backup being restored is still there, whole, for another try.
    const std::vector<backups::Backup> left = backups::List(world.backups, world.work);
    // There may be a second backup by now, if the restore had kept the current tables before it
    // was killed.
    ASSERT_FALSE(left.empty());
    // A backup records the import that replaced its tables, not the one that made them, so the
    // tables of A carry the file of B.
    EXPECT_EQ(left.front().manifest.imported_file, Utf8(world.school_b));
    EXPECT_EQ(Snapshot(left.front().folder), Snapshot(saved / directory_folder / backup_name));
  }
  EXPECT_GT(finished, 0);  // some kills fell inside the replacement
}

// A backup that cannot be written (its folder would go through a file) stops the import before it
// replaces anything, and says where, why, and that nothing changed.
TEST(RestoreTest, ABackupThatCannotBeWrittenStopsTheImportWithTheTablesUnchanged) {
  RestoreWorld world;
  ASSERT_EQ(RunProgramLine(world.Import(world.school_a)).exit_code, 0);
  const Files tables_a = Snapshot(world.work);
  WriteFile(world.scratch / "archivo", "no es una carpeta");
  // In the first case the root is itself a file; in the second the file lies higher up the path.
  // Both must give the same message.
  for (const fs::path& root : {world.scratch / "archivo", world.scratch / "archivo" / "copias"}) {
    SCOPED_TRACE(Utf8(root));
    std::vector<std::string> args = world.Import(world.school_b);
    args.back() = Utf8(root);
    const ProcessResult result = RunProgramLine(args);
    EXPECT_EQ(result.exit_code, 1);
    // The expected text stops at "HTEMP-" because the rest of the folder's name is not fixed by
    // the test.
    EXPECT_EQ(result.err.rfind("No se puede guardar la copia de las tablas de trabajo en '" +
                                   Utf8(root / "HTEMP-"),
                               0),
              0u)
        << result.err;
    EXPECT_NE(result.err.find("una parte de la ruta no es una carpeta"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(". No se ha modificado ninguna tabla.\n"), std::string::npos)
        << result.err;
    // Checked in each pass, so the second case also starts from the tables of A.
    EXPECT_EQ(Snapshot(world.work), tables_a);
  }
}

TEST(RestoreTest, WithoutBackupsTheListSaysSoAndThereIsNothingToRestore) {
  RestoreWorld world;
  // Both orders must open with this text, but the list counts as a success with 0, while a restore
  // with nothing to restore ends with 3.
  const std::string none = "No hay copias de las tablas de " + Utf8(world.work) + " en '" +
                           Utf8(world.backups / "HTEMP-");
  const ProcessResult list = RunProgramLine(world.Restore({"--list"}));
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.out.rfind(none, 0), 0u) << list.out;

  // A first import has nothing to keep.
  ASSERT_EQ(RunProgramLine(world.Import(world.school_a)).exit_code, 0);
  const Files tables_a = Snapshot(world.work);
  const ProcessResult restore = RunProgramLine(world.Restore());
  EXPECT_EQ(restore.exit_code, 3);
  EXPECT_EQ(restore.err.rfind(none, 0), 0u) << restore.err;
  EXPECT_NE(restore.err.find("no hay nada que restaurar"), std::string::npos) << restore.err;
  EXPECT_EQ(Snapshot(world.work), tables_a);
  // With nothing to keep, not even the root of the backups is created.
  EXPECT_FALSE(fs::exists(world.backups));
}

// Without --backups, the user's own data folder of the system the program runs on.
TEST(RestoreTest, TheBackupsGoToTheUsersDataFolder) {
  ScratchDir folders;
  const std::string xdg = Utf8(folders / "xdg"), local = Utf8(folders / "local"),
                    home = Utf8(folders / "home");
  // Decided when the test runs, so the expected paths of both kinds of system are compiled
  // everywhere.
  const bool windows = fs::path::preferred_separator == '\\';
  struct Case {
    std::string what;
    std::string environment;
    fs::path root;
  };
  const fs::path on_windows = folders / "local" / "TransHoradexAulexa" / "copias";
  // Both cases set all three variables, so the folders of whoever runs the test do not come into
  // it. An empty XDG_STATE_HOME must count as unset and lead to `.local/state` under HOME; on
  // Windows both cases expect the folder under LOCALAPPDATA.
  const std::vector<Case> cases = {
      {"XDG_STATE_HOME set",
       WithVariable("XDG_STATE_HOME", xdg) + WithVariable("LOCALAPPDATA", local) +
           WithVariable("HOME", home),
       windows ? on_windows : folders / "xdg" / "transhoradexaulexa" / "copias"},
      {"XDG_STATE_HOME empty",
       WithVariable("XDG_STATE_HOME", "") + WithVariable("LOCALAPPDATA", local) +
           WithVariable("HOME", home),
       windows ? on_windows
               : folders / "home" / ".local" / "state" / "transhoradexaulexa" / "copias"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new working directory for each case, so that its first import finds no earlier tables.
    RestoreWorld world;
    std::vector<std::string> args = world.Import(world.school_a);
    // Import gives ten arguments; the eight left end with the value of `--nivelex`.
    args.resize(args.size() - 2);  // no --backups
    std::string line = c.environment + Quote(Utf8(ProgramPath("horadex-aulexa")));
    for (const std::string& arg : args) line += " " + Quote(arg);
    ASSERT_EQ(RunCommand(line).exit_code, 0);
    // The same line again: the first run had nothing to replace, and this one keeps a backup even
    // though the school has not changed.
    const ProcessResult second = RunCommand(line);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    const fs::path backup = files::PathFromUtf8(After(second.out, kBackupLine, '\n'));
    ASSERT_TRUE(fs::is_directory(backup)) << second.out;
    // Compares the folders themselves and not their spelling, so two different paths to one folder
    // count as equal.
    EXPECT_TRUE(fs::equivalent(backup.parent_path().parent_path(), c.root)) << Utf8(backup);
  }
}

}  // namespace
}  // namespace tha::test
