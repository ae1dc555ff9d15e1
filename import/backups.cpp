/*
 * Keeps the working tables a replacement is about to move aside, and puts a kept set back. Both
 * directions share KeepReplacedTables: a restore first copies the chosen backup into a staging
 * folder, then backs up the current tables, and only then replaces the set. That order matters,
 * because writing the new backup may remove an old one. The manifest carries where the replacement
 * came from and each table's row count.
 */
#include "import/backups.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "dbase/dbase.h"
#include "storage/file_system.h"
#include "storage/working_directory.h"
#include "run/working_tables.h"
#include "text/ascii.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

std::string Name(const fs::path& file) { return files::PathText(file.filename()); }

// The extension is compared without letter case, so "proft.dbf" counts as a table and "PROFT.MDX"
// does not.
bool IsTable(const fs::path& file) { return UpperAscii(Name(file)).ends_with(".DBF"); }

// A table that cannot be read is kept all the same; its rows are only unknown.
std::optional<std::size_t> RowsOf(const fs::path& table_file) {
  try {
    dbase::Table table(table_file.parent_path(), Name(table_file), {}, files::Flush::kNow,
                       dbase::FileName::kExact);
    table.Open(dbase::OpenMode::kShared);
    const std::size_t rows = table.RecordCount();
    table.Close();
    return rows;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The names of the set's files as an import writes them: NAME.DBF, NAME.MDX, the obsolete ones.
std::set<std::string> SetFileNames(const TableSet& set) {
  std::set<std::string> names;
  // A table "proft" gives PROFT.DBF and PROFT.MDX; the obsolete names are whole file names already
  // and get no extension.
  for (const std::string& table : set.tables) {
    names.insert(UpperAscii(table) + ".DBF");
    names.insert(UpperAscii(table) + ".MDX");
  }
  for (const std::string& file : set.obsolete) names.insert(UpperAscii(file));
  return names;
}

// Copies the backup's files of the set into the staging folder under the names an import gives
// them, which is where the replacement looks for them.
void Stage(const backups::Backup& backup, const TableSet& set, const fs::path& staging) {
  const std::set<std::string> names = SetFileNames(set);
  // Keyed by the upper-case name, so two files differing only in case compete for one staged name.
  std::map<std::string, fs::path> staged;
  for (const fs::path& file : backup.Files()) {
    const std::string name = Name(file);
    const std::string upper = UpperAscii(name);
    // Files of the backup outside the set are left out of the staging folder.
    if (names.count(upper) == 0) continue;
    // A directory that held "proft.dbf" beside "PROFT.DBF" gave both: the import's own wins.
    const auto [entry, added] = staged.emplace(upper, file);
    if (!added && name == upper) entry->second = file;
  }
  // Checked before the first write: a backup holding only index files is refused while the staging
  // folder is still untouched.
  if (std::none_of(staged.begin(), staged.end(),
                   [](const auto& entry) { return IsTable(entry.second); })) {
    throw std::runtime_error("La copia " + files::QuotedPath(backup.folder) +
                             " no tiene ninguna tabla. No se ha modificado ninguna tabla.");
  }
  for (const auto& [upper, file] : staged) {
    files::WriteFileAtomically(staging / files::PathFromUtf8(upper), files::ReadWholeFile(file),
                               files::Flush::kLater);
  }
}

std::string NamesOf(const std::vector<backups::Backup>& all) {
  std::string names;
  for (const backups::Backup& backup : all) names += (names.empty() ? "" : ", ") + backup.name;
  return names;
}

}  // namespace

// Resolves the root in one place, so that keeping and restoring look for backups in the same
// folder.
fs::path BackupRoot(const std::optional<fs::path>& given) {
  if (!given) return backups::DefaultRoot();
  // Named in the report and in the listing, where a path relative to the run means nothing.
  std::error_code ignored;
  return fs::absolute(*given, ignored);
}

backups::Manifest ImportedFrom(const fs::path& exchange_file) {
  backups::Manifest origin;
  std::error_code ignored;
  origin.imported_file = files::PathText(fs::absolute(exchange_file, ignored));
  return origin;
}

fs::path KeepReplacedTables(const fs::path& working_directory, const TableSet& set,
                            const std::optional<fs::path>& root, backups::Manifest origin) {
  // Called outside the try below, so its errors reach the caller with their own type and text,
  // without the wrapping message.
  const std::vector<fs::path> replaced = FilesToReplace(working_directory, set);
  if (replaced.empty()) return {};
  std::string where = "de las tablas de trabajo";
  try {
    const fs::path backup_root = BackupRoot(root);
    where += " en " + files::QuotedPath(backups::DirectoryFolder(backup_root, working_directory));
    backups::Writer writer(backup_root, working_directory);
    for (const fs::path& file : replaced) {
      const fs::path copy = writer.Keep(file);
      // Rows are counted in the copy, not in the working table. Only tables get an entry; an
      // unreadable one is listed with no count.
      if (IsTable(copy)) origin.rows.emplace_back(Name(copy), RowsOf(copy));
    }
    // The commit comes last, once every file is copied and the row counts are complete in the
    // manifest.
    return writer.Commit(std::move(origin));
  } catch (const std::bad_alloc&) {
    // Running out of memory passes through unchanged, instead of being reported as a backup that
    // could not be saved.
    throw;
  } catch (const std::exception& error) {
    throw std::runtime_error("No se puede guardar la copia " + where + ": " + error.what() +
                             ". No se ha modificado ninguna tabla.");
  }
}

RestoreReport RestoreTables(const fs::path& working_directory, const std::optional<fs::path>& root,
                            const std::optional<std::string>& name) {
  // Taken before anything is read: an interrupted replacement is settled first, so the steps below
  // see a settled set of tables.
  const workdir::Hold hold(working_directory);
  RestoreReport report;
  report.finished_interrupted = hold.Recovered() == workdir::Recovery::kFinished;
  const fs::path backup_root = BackupRoot(root);
  const std::vector<backups::Backup> all = backups::List(backup_root, working_directory);
  const std::string directory = files::PathText(working_directory);
  if (all.empty()) {
    throw std::runtime_error("No hay copias de las tablas de " + directory + " en '" +
                             files::PathText(backups::DirectoryFolder(backup_root,
                                                                      working_directory)) +
                             "'.");
  }
  // Without a name the last of the list is taken; the check above guarantees there is one. The end
  // iterator therefore means that a given name was not found, which is why the message can
  // dereference it.
  const auto chosen = name ? std::find_if(all.begin(), all.end(),
                                          [&](const backups::Backup& b) { return b.name == *name; })
                           : all.end() - 1;
  if (chosen == all.end()) {
    throw std::runtime_error("No hay ninguna copia '" + *name + "' de las tablas de " +
                             directory + ". Las copias son: " + NamesOf(all) + ".");
  }
  report.restored = *chosen;
  // Taken now: keeping the tables this restore replaces may remove the oldest backup.
  const std::optional<std::int64_t> replaced_at = files::LastWriteStamp(chosen->ManifestFile());

  TableSet set = WorkingTableSet();
  // Asks for the set as the backup holds it: a table missing from the backup is absent after the
  // restore.
  set.as_it_was = true;
  const workdir::StagingFolder staging(hold);
  // Staged before the current tables are kept, since that step may remove this very backup. A
  // backup without tables also stops here, before a new backup is made.
  Stage(report.restored, set, staging.path());
  backups::Manifest origin;
  origin.restored_backup = report.restored.name;
  report.kept = KeepReplacedTables(working_directory, set, root, std::move(origin));
  ReplaceTableSet(working_directory, staging.path(), set);

  if (const std::optional<fs::path> soluc =
          files::FindFileIgnoringCase(working_directory, std::string(tables::kSoluc.file))) {
    const std::optional<std::int64_t> solved_at = files::LastWriteStamp(*soluc);
    // Strictly later counts: with the backup's manifest stamped 150, a SOLUC stamped 200 is
    // outdated and one stamped 150 is not. If either stamp is unknown, the report stays false.
    report.soluc_outdated = solved_at && replaced_at && *solved_at > *replaced_at;
  }
  return report;
}

}  // namespace tha
