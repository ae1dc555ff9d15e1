/*
 * Puts a kept set of tables back by staging it as if it had just been imported. RestoreTables
 * takes the hold, picks a backup, has Stage copy its files, and lets ReplaceTables keep the
 * present tables and swap the staged ones in. Apart from an interrupted replacement finished on
 * taking the hold, no working table changes before ReplaceTables, so an earlier error leaves them
 * alone.
 */
#include "workdir/restore.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "run/working_tables.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "workdir/replacement.h"
#include "workdir/working_directory.h"

namespace tha::workdir {

namespace fs = std::filesystem;

namespace {

// The names of the set's files as an import writes them: NAME.DBF, NAME.MDX, the obsolete ones.
std::set<std::string> SetFileNames(const TableSet& set) {
  // Names are stored in upper case, so Stage must convert a file's name before looking it up.
  std::set<std::string> names;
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
  std::map<std::string, fs::path> staged;
  for (const fs::path& file : backup.Files()) {
    const std::string name = FileNameOf(file);
    const std::string upper = UpperAscii(name);
    // Files in the backup folder that are not part of the set are not restored.
    if (names.count(upper) == 0) continue;
    // A directory that held "proft.dbf" beside "PROFT.DBF" gave both: the import's own wins.
    const auto [entry, added] = staged.emplace(upper, file);
    // Between two spellings that are both not upper case, the first in the order of Files stays.
    if (!added && name == upper) entry->second = file;
  }
  // Index files alone do not count. Since a restore lets tables missing from staging leave the
  // working directory, going on without a single .DBF would empty it of tables.
  if (std::none_of(staged.begin(), staged.end(),
                   [](const auto& entry) { return IsTableFile(entry.second); })) {
    throw std::runtime_error("La copia " + files::QuotedPath(backup.folder) +
                             " no tiene ninguna tabla. No se ha modificado ninguna tabla.");
  }
  for (const auto& [upper, file] : staged) {
    // The copies are not forced to the disk here; losing them in a power cut costs nothing yet, as
    // the backup is only read.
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

// The result points into `all`, so it is valid only while that vector lives unchanged. The latest
// is the last element, which relies on List sorting oldest first.
const backups::Backup* ChooseBackup(const std::vector<backups::Backup>& all,
                                    const std::optional<std::string>& name) {
  if (all.empty()) return nullptr;
  if (!name) return &all.back();
  const auto named = std::find_if(all.begin(), all.end(),
                                  [&](const backups::Backup& b) { return b.name == *name; });
  return named == all.end() ? nullptr : &*named;
}

RestoreReport RestoreTables(const fs::path& working_directory, const std::optional<fs::path>& root,
                            const std::optional<std::string>& name) {
  // Taken before the backups are listed and held to the end, so the choice and the replacement
  // happen under one hold.
  const Hold hold(working_directory);
  RestoreReport report;
  report.finished_interrupted = hold.Recovered() == Recovery::kFinished;
  const fs::path backup_root = BackupRoot(root);
  const std::vector<backups::Backup> all = backups::List(backup_root, working_directory);
  const std::string directory = files::PathText(working_directory);
  if (all.empty()) {
    throw std::runtime_error(
        "No hay copias de las tablas de " + directory + " en " +
        files::QuotedPath(backups::DirectoryFolder(backup_root, working_directory)) + ".");
  }
  const backups::Backup* chosen = ChooseBackup(all, name);
  // With a non-empty list, nullptr can only mean that a name was given and not found, so `*name`
  // is valid here.
  if (chosen == nullptr) {
    throw std::runtime_error("No hay ninguna copia '" + *name + "' de las tablas de " +
                             directory + ". Las copias son: " + NamesOf(all) + ".");
  }
  report.restored = *chosen;
  // Taken now: keeping the tables this restore replaces may remove the oldest backup.
  const std::optional<std::int64_t> replaced_at = files::LastWriteStamp(chosen->ManifestFile());

  TableSet set = WorkingTableSet();
  set.as_it_was = true;
  // Declared after the hold, so the staging folder object is destroyed before the hold is
  // released.
  const StagingFolder staging(hold);
  // Must come before ReplaceTables, whose own new backup may push the chosen one out of the list
  // and delete its files.
  Stage(report.restored, set, staging.path());
  backups::Manifest origin;
  origin.restored_backup = report.restored.name;
  report.kept = ReplaceTables(hold, staging, set, root, std::move(origin));

  if (const std::optional<fs::path> soluc =
          files::FindFileIgnoringCase(working_directory, std::string(tables::kSoluc.file))) {
    const std::optional<std::int64_t> solved_at = files::LastWriteStamp(*soluc);
    // If the backup's manifest was written at 10:00, a SOLUC.DBF from 11:00 is outdated and one
    // from 09:00 is not. Equal or unreadable times give false.
    report.soluc_outdated = solved_at && replaced_at && *solved_at > *replaced_at;
  }
  return report;
}

}  // namespace tha::workdir
