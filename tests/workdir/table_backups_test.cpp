// The backups of replaced tables: one folder per working directory, whole or not there at all,
// listed oldest first, the last ten kept.
#include "workdir/table_backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "storage/faults/fault_injection.h"
#include "storage/file_system.h"
#include "support/test_support.h"

namespace tha::backups {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

std::vector<std::string> Names(const std::vector<Backup>& backups) {
  std::vector<std::string> names;
  for (const Backup& backup : backups) names.push_back(backup.name);
  return names;
}

// Everything in a working directory's folder, finished backups or not.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(files::PathText(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A working directory with two tables, and a root for its backups.
struct World {
  World() {
    fs::create_directory(work / "HTEMP");
    WriteFile(work / "HTEMP" / "PROFT.DBF", "profesores");
    WriteFile(work / "HTEMP" / "proft.mdx", "índice");
  }
  fs::path Directory() const { return work / "HTEMP"; }
  fs::path Write(const std::string& imported) {
    Writer writer(root.path(), Directory());
    writer.Keep(Directory() / "PROFT.DBF");
    writer.Keep(Directory() / "proft.mdx");
    Manifest manifest;
    manifest.imported_file = imported;
    manifest.rows = {{"PROFT.DBF", 3}, {"AULAT.DBF", std::nullopt}};
    return writer.Commit(manifest);
  }
  ScratchDir work, root;
};

TEST(TableBackupsTest, EachWorkingDirectoryHasAFolderOfItsOwnUnderAnyOfItsNames) {
  ScratchDir scratch;
  fs::create_directories(scratch / "a" / "HTEMP");
  fs::create_directories(scratch / "b" / "HTEMP");
  const fs::path root = scratch / "copias";
  const fs::path folder = DirectoryFolder(root, scratch / "a" / "HTEMP");
  EXPECT_EQ(folder.parent_path(), root);
  EXPECT_EQ(files::PathText(folder.filename()).rfind("HTEMP-", 0), 0u) << folder;
  EXPECT_NE(DirectoryFolder(root, scratch / "b" / "HTEMP"), folder);
  EXPECT_EQ(DirectoryFolder(root, scratch / "a" / "HTEMP" / ""), folder);
  EXPECT_EQ(DirectoryFolder(root, scratch / "b" / ".." / "a" / "HTEMP"), folder);
  // Letters beyond ASCII stay; what a folder's name may not hold everywhere goes.
  const fs::path accented = scratch.path() / fs::path(u8"Año 2026 (1º)");
  fs::create_directories(accented);
  EXPECT_EQ(files::PathText(DirectoryFolder(root, accented).filename()).rfind("Año_2026__1º_-", 0),
            0u);
}

TEST(TableBackupsTest, BackupsKeepTheFilesAndTheManifestAndTheLastTenStay) {
  World world;
  const fs::path first = world.Write("/centro/uno.xml");
  EXPECT_EQ(ReadFile(first / "PROFT.DBF"), "profesores");
  EXPECT_EQ(ReadFile(first / "proft.mdx"), "índice");

  std::vector<std::string> written = {files::PathText(first.filename())};
  for (int i = 2; i <= 12; ++i) {
    const fs::path backup = world.Write("/centro/" + std::to_string(i) + ".xml");
    written.push_back(files::PathText(backup.filename()));
  }
  const std::vector<Backup> kept = List(world.root.path(), world.Directory());
  // Written within a few seconds: names of one second differ by a suffix, and the order holds.
  EXPECT_EQ(Names(kept), std::vector<std::string>(written.begin() + 2, written.end()));
  std::vector<std::string> last_ten(written.begin() + 2, written.end());
  std::sort(last_ten.begin(), last_ten.end());
  EXPECT_EQ(Entries(DirectoryFolder(world.root.path(), world.Directory())), last_ten);

  const Backup& last = kept.back();
  EXPECT_EQ(last.manifest.number, 12u);
  EXPECT_EQ(last.manifest.imported_file, "/centro/12.xml");
  EXPECT_EQ(last.manifest.date.size(), std::string("2026-12-13 08:15:02").size());
  EXPECT_EQ(last.manifest.working_directory, files::PathText(fs::absolute(world.Directory())));
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> rows = {
      {"PROFT.DBF", 3}, {"AULAT.DBF", std::nullopt}};
  EXPECT_EQ(last.manifest.rows, rows);
  EXPECT_EQ(last.Files(),
            (std::vector<fs::path>{last.folder / "PROFT.DBF", last.folder / "proft.mdx"}));
}

// A backup that fails or is cut short at any file operation is not listed, and what it left goes
// with the next one.
TEST(TableBackupsTest, AHalfWrittenBackupIsNeverABackup) {
  World world;
  world.Write("/centro/uno.xml");
  const std::vector<std::string> before = Names(List(world.root.path(), world.Directory()));
  const fs::path folder = DirectoryFolder(world.root.path(), world.Directory());
  for (unsigned at = 1;; ++at) {
    SCOPED_TRACE("operation " + std::to_string(at));
    files::faults::Arm(files::faults::Kind::kIoError, at);
    bool failed = false;
    try {
      world.Write("/centro/dos.xml");
    } catch (const files::FileError& error) {
      failed = true;
      EXPECT_NE(std::string(error.what()).find("error de entrada/salida"), std::string::npos);
    }
    files::faults::Disarm();
    if (!failed) break;
    EXPECT_EQ(Names(List(world.root.path(), world.Directory())), before);
    // A writer killed there leaves its temporary folder, which is no backup either.
    fs::create_directories(folder / ".nueva");
    WriteFile(folder / ".nueva" / "PROFT.DBF", "a medias");
    EXPECT_EQ(Names(List(world.root.path(), world.Directory())), before);
  }
  EXPECT_EQ(Entries(folder).size(), 2u);
  EXPECT_EQ(Names(List(world.root.path(), world.Directory())).size(), 2u);
}

}  // namespace
}  // namespace tha::backups
