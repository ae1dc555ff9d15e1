// The working tables replaced as one set: an import or a restore writes the new tables into the
// held directory's staging folder, the tables they replace are kept as a backup outside the
// directory, and the new ones take the old ones' place all together or not at all. The steps,
// and what an interruption leaves at each, are numbered in replacement.cpp beside the code that
// carries each out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "text/ascii.h"
#include "workdir/table_backups.h"
#include "workdir/working_directory.h"

namespace tha::workdir {

// A file's name as the set and the backups name it, and whether the file is a table (.DBF).
inline std::string FileNameOf(const std::filesystem::path& file) {
  return files::PathText(file.filename());
}
inline bool IsTableFile(const std::filesystem::path& file) {
  return UpperAscii(FileNameOf(file)).ends_with(".DBF");
}

struct TableSet {
  std::vector<std::string> tables;    // base names: NAME.DBF (and NAME.MDX) of each
  std::vector<std::string> obsolete;  // other files the replacement removes (JORNADAS.DBF)
  // Whether a table's .DBF may be missing from the staging folder, the table then leaving the
  // working directory too, and an obsolete file may be staged, to move in: a restore puts back a
  // set as it was, which may lack tables or still have JORNADAS.DBF. An import stages them all.
  bool as_it_was = false;
};

// The set an import writes and a restore puts back: the tables of tables::kImportTables, and
// JORNADAS.DBF, which earlier versions wrote and every import removes.
TableSet WorkingTableSet();

// The root given (made absolute), or the user's own data folder (backups::DefaultRoot).
std::filesystem::path BackupRoot(const std::optional<std::filesystem::path>& given);

// The origin of an import's backup: the exchange file whose import replaced the tables.
backups::Manifest ImportedFrom(const std::filesystem::path& exchange_file);

// The whole replacement of `set` in the held directory by the tables staged in `staging`: the
// replaced files are kept first as a backup under `root` (BackupRoot), its manifest starting from
// `origin` (an imported_file or a restored_backup) with the rows of each table, then the staged
// files take their place. Returns the backup's folder; empty, with no backup written, when the
// directory held none of the set's files. Throws std::runtime_error when the backup cannot be
// written (naming its folder and saying that no table was changed), FileError (kInUse) when
// another program holds a table, and whatever ReplaceTableSet throws; the tables are then as they
// were, or, after a failure that even moving back could not undo, finished by the next run.
std::filesystem::path ReplaceTables(const Hold& hold, const StagingFolder& staging,
                                    const TableSet& set,
                                    const std::optional<std::filesystem::path>& root,
                                    backups::Manifest origin);

// The journalled part of ReplaceTables alone, without the backup: the staged files of `set` take
// the place of the old ones in `working_directory`. A failure moves back what moved and rethrows
// the error, so the working directory is as it was; when even that fails, the journal stays and
// the next run finishes the replacement. The staging folder is left to the caller, who keeps it
// while a journal is pending.
void ReplaceTableSet(const std::filesystem::path& working_directory,
                     const std::filesystem::path& staging, const TableSet& set);

}  // namespace tha::workdir
