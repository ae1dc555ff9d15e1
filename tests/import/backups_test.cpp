// The tables an import replaces are kept byte for byte, the last ten of each working directory;
// a restore puts a backup back as the set it was.
#include "workdir/restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "import/import_fixtures.h"
#include "run/working_tables.h"
#include "storage/file_system.h"
#include "workdir/table_backups.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// A backup's files with their bytes, the manifest left out.
Files Kept(const fs::path& backup) {
  Files kept;
  for (auto& [name, bytes] : Snapshot(backup)) {
    if (name != "copia.txt") kept.emplace_back(name, bytes);
  }
  return kept;
}

struct BackupWorld {
  BackupWorld() {
    WriteNivelex(program.path(), {{12, "ESO", "Secundaria"}});
    WriteFile(inputs / "a.xml", ExchangeXml(OneTeacherSchool("García")));
    WriteFile(inputs / "b.xml", ExchangeXml(OneTeacherSchool("Martín")));
  }
  ImportReport Import(const std::string& file) {
    RunContext context{work.path(), program.path(), {}};
    FakeHost host;
    host.file_answer = files::PathText(inputs / file);
    ImportOptions options;
    options.backups = root.path();
    ImportReport report;
    EXPECT_EQ(RunImport(context, host, &report, options), RunOutcome::kCompleted);
    return report;
  }
  std::vector<backups::Backup> Backups() const { return backups::List(root.path(), work.path()); }

  ScratchDir program, inputs, work, root;
};

TEST(BackupsTest, EachImportKeepsTheTablesItReplacesAndTheEleventhDropsTheOldest) {
  BackupWorld world;
  // A new working directory has nothing to keep.
  EXPECT_TRUE(world.Import("a.xml").backup.empty());
  EXPECT_TRUE(fs::is_empty(world.root.path()));

  std::vector<fs::path> made;
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE("import " + std::to_string(i + 2));
    const Files replaced = Snapshot(world.work.path());
    const ImportReport report = world.Import(i % 2 == 0 ? "b.xml" : "a.xml");
    ASSERT_FALSE(report.backup.empty());
    made.push_back(report.backup);
    EXPECT_EQ(Kept(report.backup), replaced);
    EXPECT_NE(report.Text().find("Copia de las tablas sustituidas: " +
                                 files::PathText(report.backup) + "\n"),
              std::string::npos)
        << report.Text();
  }
  std::vector<fs::path> listed;
  for (const backups::Backup& backup : world.Backups()) listed.push_back(backup.folder);
  EXPECT_EQ(listed, std::vector<fs::path>(made.begin() + 1, made.end()));
  EXPECT_FALSE(fs::exists(made.front()));

  const backups::Manifest manifest = world.Backups().back().manifest;
  EXPECT_EQ(manifest.imported_file, files::PathText(world.inputs / "b.xml"));
  std::vector<std::pair<std::string, std::optional<std::size_t>>> expected_rows;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    dbase::Table read(world.work.path(), std::string(table->file));
    read.Open(dbase::OpenMode::kShared);
    expected_rows.emplace_back(std::string(table->file), read.RecordCount());
  }
  std::sort(expected_rows.begin(), expected_rows.end());
  EXPECT_EQ(manifest.rows, expected_rows);
}

// A directory that held fewer tables than an import writes, one under a name in small letters,
// JORNADAS.DBF, and a file that is no table: the restore gives back exactly that set (under the
// names an import gives), the tables it lacked absent; and says when SOLUC.DBF was solved for
// tables that came after.
TEST(BackupsTest, ARestorePutsBackTheSetAsItWas) {
  BackupWorld world;
  WriteFile(world.work / "ASIGNOMT.DBF", "no es una tabla");
  WriteFile(world.work / "proft.dbf", "profesores de antes");
  WriteFile(world.work / "JORNADAS.DBF", "jornadas de antes");
  WriteFile(world.work / "SOLUC.DBF", "horario resuelto");
  WriteFile(world.work / "NOTAS.TXT", "de Horadex");
  const ImportReport imported = world.Import("a.xml");
  const Files after_import = Snapshot(world.work.path());
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> unknown = {
      {"ASIGNOMT.DBF", std::nullopt}, {"JORNADAS.DBF", std::nullopt}, {"proft.dbf", std::nullopt}};
  EXPECT_EQ(world.Backups().back().manifest.rows, unknown);

  const workdir::RestoreReport restored =
      workdir::RestoreTables(world.work.path(), world.root.path(), {});
  EXPECT_EQ(restored.restored.folder, imported.backup);
  EXPECT_FALSE(restored.soluc_outdated);
  const Files expected = {{"ASIGNOMT.DBF", "no es una tabla"},
                          {"JORNADAS.DBF", "jornadas de antes"},
                          {"NOTAS.TXT", "de Horadex"},
                          {"PROFT.DBF", "profesores de antes"},
                          {"SOLUC.DBF", "horario resuelto"}};
  EXPECT_EQ(Snapshot(world.work.path()), expected);

  // The restore kept the imported tables; solved again afterwards, SOLUC.DBF is newer than them.
  ASSERT_FALSE(restored.kept.empty());
  const backups::Backup kept = world.Backups().back();
  EXPECT_EQ(kept.folder, restored.kept);
  EXPECT_EQ(kept.manifest.restored_backup, restored.restored.name);
  fs::last_write_time(world.work / "SOLUC.DBF",
                      fs::last_write_time(kept.ManifestFile()) + std::chrono::seconds(2));
  const workdir::RestoreReport back =
      workdir::RestoreTables(world.work.path(), world.root.path(), kept.name);
  EXPECT_TRUE(back.soluc_outdated);
  Files imported_again = Snapshot(world.work.path());
  EXPECT_EQ(imported_again.size(), after_import.size());
  for (std::size_t i = 0; i < after_import.size(); ++i) {
    if (after_import[i].first == "SOLUC.DBF") continue;
    EXPECT_EQ(imported_again[i], after_import[i]);
  }
}

}  // namespace
}  // namespace tha::test
