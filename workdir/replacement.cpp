#include "workdir/replacement.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "workdir/replacement_journal.h"

namespace tha::workdir {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtensions[] = {".DBF", ".MDX"};

// The files of the working directory that the set replaces, whatever the case of their names
// (a directory may hold "proft.dbf" beside "PROFT.DBF").
std::vector<fs::path> OldFiles(const fs::path& directory, const TableSet& set) {
  std::unordered_set<std::string> names;
  for (const std::string& table : set.tables) {
    for (const char* extension : kExtensions) names.insert(UpperAscii(table + extension));
  }
  for (const std::string& file : set.obsolete) names.insert(UpperAscii(file));
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file() && names.count(UpperAscii(entry.path().filename().string()))) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Fails when another program holds one of the old tables: Horadex may have it open, and moving
// it away under Horadex would lose what it writes.
void CheckNotInUse(const std::vector<fs::path>& old_files, const TableSet& set) {
  std::unordered_set<std::string> tables;
  for (const std::string& table : set.tables) tables.insert(UpperAscii(table + ".DBF"));
  for (const fs::path& file : old_files) {
    if (tables.count(UpperAscii(file.filename().string())) == 0) continue;
    try {
      files::LockedFile::Open(file, files::LockMode::kExclusive).Close();
    } catch (const files::FileError& error) {
      // Only a lock stops the replacement; a file we cannot open otherwise can still be moved.
      if (error.kind() == files::FileError::Kind::kInUse) throw;
    }
  }
}

// The files of the working directory that replacing the set moves aside, sorted. Throws FileError
// (kInUse) when another program holds one of the tables.
std::vector<fs::path> FilesToReplace(const fs::path& working_directory, const TableSet& set) {
  std::vector<fs::path> old_files = OldFiles(working_directory, set);
  CheckNotInUse(old_files, set);
  return old_files;
}

// The staged files: every table's .DBF required, unless the set is put back as it was.
std::vector<std::string> NewFiles(const fs::path& staging, const TableSet& set) {
  std::vector<std::string> names;
  for (const std::string& table : set.tables) {
    const fs::path staged = staging / (UpperAscii(table) + ".DBF");
    if (fs::is_regular_file(staged)) {
      names.push_back(files::PathText(staged.filename()));
    } else if (!set.as_it_was) {
      throw std::runtime_error("Falta la tabla nueva " + files::QuotedPath(staged) + ".");
    }
    const fs::path staged_index = staging / (UpperAscii(table) + ".MDX");
    if (fs::is_regular_file(staged_index)) {
      names.push_back(files::PathText(staged_index.filename()));
    }
  }
  for (const std::string& file : set.obsolete) {
    const fs::path staged = staging / UpperAscii(file);
    if (set.as_it_was && fs::is_regular_file(staged)) {
      names.push_back(files::PathText(staged.filename()));
    }
  }
  return names;
}

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Error desconocido.";
  }
}

// A table that cannot be read is kept all the same; its rows are only unknown.
std::optional<std::size_t> RowsOf(const fs::path& table_file) {
  try {
    dbase::Table table(table_file.parent_path(), FileNameOf(table_file), {}, files::Flush::kNow,
                       dbase::FileName::kExact);
    table.Open(dbase::OpenMode::kShared);
    const std::size_t rows = table.RecordCount();
    table.Close();
    return rows;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

TableSet WorkingTableSet() {
  TableSet set;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    set.tables.emplace_back(table->name);
  }
  set.obsolete.emplace_back("JORNADAS.DBF");
  return set;
}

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

// The steps of a replacement, and what a run cut short (a killed process, a power cut) leaves at
// each. Before the first, the caller holds the working directory (Hold, which has finished or
// cleared what an earlier run left) and has written the new tables, without flushing them, into
// the staging folder (StagingFolder); cut short there, a run leaves only that folder, which the
// next run clears (Recovery::kCleared) without touching the tables.
//  1. Every old NAME.DBF must be free: one that another program holds stops the replacement
//     before anything is written. Cut short: as before it.
//  2. The files to be replaced are copied, byte for byte, into a backup outside the working
//     directory (backups::Writer), which is renamed into place once it is on the disk. Cut short:
//     the writer's temporary folder, which the next writer removes, or a whole backup of tables
//     that are still in place; the tables are untouched.
//  3. The old files are listed and checked free once more: Horadex may have opened one while the
//     backup was written. Cut short: as after 2.
//  4. The staged files are flushed, and the journal is written (workdir/replacement_journal.h).
//     Cut short before the journal is whole: its temporary file, which the next run removes with
//     the staging folder, the tables untouched. From here on the replacement is under way, and an
//     interrupted one is finished by the next run (Recovery::kFinished), never undone.
//  5. The old NAME.DBF and NAME.MDX (whatever the case of their names) and the obsolete files move
//     aside into the working directory's backup folder (journal::Finish). Cut short: finished by
//     the next run.
//  6. The staged NAME.DBF (and NAME.MDX, where one was staged; obsolete files too where the set is
//     put back as it was) move in (journal::Finish). Cut short: finished by the next run.
//  7. The journal is removed, then the backup folder (journal::End). Cut short: a journal still
//     there is finished once more, with nothing left to move; a backup folder without one is
//     cleared by the next run.
//  8. The staging folder goes with the caller's StagingFolder. Cut short: cleared by the next run.
// A failure that is no interruption, in 5 or 6, moves back what moved and ends the journal, so the
// working directory is as it was; when even that fails, the journal stays for the next run.
fs::path ReplaceTables(const Hold& hold, const StagingFolder& staging, const TableSet& set,
                       const std::optional<fs::path>& root, backups::Manifest origin) {
  const fs::path& working_directory = hold.Directory();
  // 1.
  const std::vector<fs::path> replaced = FilesToReplace(working_directory, set);
  fs::path backup;
  if (!replaced.empty()) {
    // 2.
    std::string where = "de las tablas de trabajo";
    try {
      const fs::path backup_root = BackupRoot(root);
      where += " en " + files::QuotedPath(backups::DirectoryFolder(backup_root, working_directory));
      backups::Writer writer(backup_root, working_directory);
      for (const fs::path& file : replaced) {
        const fs::path copy = writer.Keep(file);
        if (IsTableFile(copy)) origin.rows.emplace_back(FileNameOf(copy), RowsOf(copy));
      }
      backup = writer.Commit(std::move(origin));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      throw std::runtime_error("No se puede guardar la copia " + where + ": " + error.what() +
                               ". No se ha modificado ninguna tabla.");
    }
  }
  // 3. to 7.
  ReplaceTableSet(working_directory, staging.path(), set);
  return backup;
}

void ReplaceTableSet(const fs::path& working_directory, const fs::path& staging,
                     const TableSet& set) {
  // 3.
  const std::vector<fs::path> old_files = FilesToReplace(working_directory, set);
  journal::Replacement replacement;
  replacement.staging = staging;
  replacement.backup = BackupPath(working_directory);
  for (const fs::path& file : old_files) {
    replacement.old_files.push_back(files::PathText(file.filename()));
  }
  replacement.new_files = NewFiles(staging, set);
  // 4. The staged files reach the disk before any of them takes an old file's place.
  for (const std::string& name : replacement.new_files) {
    files::FlushFile(staging / files::PathFromUtf8(name));
  }
  journal::Begin(working_directory, replacement);
  try {
    // 5. and 6.
    journal::Finish(working_directory, replacement);
  } catch (...) {
    const std::string error = CurrentErrorText();
    try {
      journal::RollBack(working_directory, replacement);
      journal::End(working_directory);
    } catch (...) {
      // The journal stays, and with it the staged tables: the next run finishes the replacement.
      if (journal::Pending(working_directory)) {
        throw std::runtime_error(error +
                                 " La sustitución de las tablas de trabajo quedó a medias; la "
                                 "próxima conversión (o 'horadex-aulexa recover') la terminará.");
      }
    }
    throw;
  }
  try {
    // 7.
    journal::End(working_directory);
  } catch (...) {
    // The new tables are in place; the next run removes what is left of the journal.
  }
}

}  // namespace tha::workdir
