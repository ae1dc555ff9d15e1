// The way back from an import: before a replacement takes the working tables away, they are kept
// as a backup outside the working directory (storage/table_backups.h), with the rows of each
// table; a restore puts a backup back through the same replacement journal as an import, after
// keeping the tables it replaces in their turn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "import/table_set.h"
#include "storage/table_backups.h"

namespace tha {

// The root given (made absolute), or the user's own data folder (backups::DefaultRoot).
std::filesystem::path BackupRoot(const std::optional<std::filesystem::path>& given);

// Keeps the files that replacing `set` moves aside (FilesToReplace) as a backup under `root`,
// each table's rows read with the dBase layer (unknown where a table cannot be read). `origin`
// says where the replacement comes from (its imported_file or its restored_backup). Returns the
// backup's folder; empty, with nothing written, when the working directory holds none of the
// set's files. The caller holds the working directory. Throws std::runtime_error naming the
// folder and the cause, and saying that no table was changed; a table that another program holds
// stops it with the replacement's own FileError.
std::filesystem::path KeepReplacedTables(const std::filesystem::path& working_directory,
                                         const TableSet& set,
                                         const std::optional<std::filesystem::path>& root,
                                         backups::Manifest origin);

// The origin of an import's backup: the exchange file whose import replaced the tables.
backups::Manifest ImportedFrom(const std::filesystem::path& exchange_file);

struct RestoreReport {
  backups::Backup restored;           // the backup put back
  std::filesystem::path kept;         // the backup of the tables it replaced; empty: none there
  bool finished_interrupted = false;  // an interrupted replacement was finished first
  // SOLUC.DBF was written after the restored tables were replaced: it was solved for later ones.
  bool soluc_outdated = false;
};

// Puts back the working directory's backup named `name` (the latest when nothing) as the set it
// was: a table it does not hold is absent afterwards. Holds the directory for the whole of it, so
// it is refused while another conversion works there; a restore cut short is finished by the next
// run or by recover. Throws std::runtime_error (Spanish) when there is no such backup or the
// tables cannot be replaced; the working tables are then as they were.
RestoreReport RestoreTables(const std::filesystem::path& working_directory,
                            const std::optional<std::filesystem::path>& root,
                            const std::optional<std::string>& name);

}  // namespace tha
