// The working tables replaced as one set: an import writes its tables into a staging folder, and
// they take the place of the previous ones all together or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tha {

struct TableSet {
  std::vector<std::string> tables;    // base names: NAME.DBF (and NAME.MDX) of each
  std::vector<std::string> obsolete;  // other files the replacement removes (JORNADAS.DBF)
};

// Replaces, in `working_directory`, the files of `set` with the staged ones:
//  1. every old NAME.DBF must be free: one that another program holds fails the replacement
//     before anything moves;
//  2. the staged files, written without flushing, are flushed to the disk, and the replacement
//     journal is written (see storage/replacement_journal.h);
//  3. the old NAME.DBF and NAME.MDX (whatever the case of their names) and the obsolete files
//     move aside into a backup folder of the working directory;
//  4. the staged NAME.DBF (and NAME.MDX, where one was staged) move in;
//  5. the journal and the backup folder are removed.
// A failure in 3 or 4 moves back what moved and rethrows the error, so the working directory is
// as it was; when even that fails, the journal stays and the next run finishes the replacement.
// A process killed anywhere after 2 is finished by the next run. The staging folder is left to
// the caller, who keeps it while a journal is pending.
void ReplaceTableSet(const std::filesystem::path& working_directory,
                     const std::filesystem::path& staging, const TableSet& set);

}  // namespace tha
