// The way back from an import: a restore puts one of the working directory's backups back through
// the same replacement as an import (workdir/replacement.h), after keeping the tables it replaces
// in their turn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "workdir/table_backups.h"

namespace tha::workdir {

// The backup named `name` among `all`, the latest when no name is given; nullptr when there is
// none such.
const backups::Backup* ChooseBackup(const std::vector<backups::Backup>& all,
                                    const std::optional<std::string>& name);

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

}  // namespace tha::workdir
