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
  // Whether a table's .DBF may be missing from the staging folder, the table then leaving the
  // working directory too, and an obsolete file may be staged, to move in: a restore puts back a
  // set as it was, which may lack tables or still have JORNADAS.DBF. An import stages them all.
  bool as_it_was = false;
};

// The set an import writes and a restore puts back: the tables of tables::kImportTables, and
// JORNADAS.DBF, which earlier versions wrote and every import removes.
TableSet WorkingTableSet();

// The files of the working directory that replacing `set` moves aside, whatever the case of their
// names, sorted. Throws FileError (kInUse) when another program holds one of the tables.
std::vector<std::filesystem::path> FilesToReplace(const std::filesystem::path& working_directory,
                                                  const TableSet& set);

// Replaces, in `working_directory`, the files of `set` with the staged ones:
//  1. every old NAME.DBF must be free: one that another program holds fails the replacement
//     before anything moves;
//  2. the staged files, written without flushing, are flushed to the disk, and the replacement
//     journal is written (see storage/replacement_journal.h);
//  3. the old NAME.DBF and NAME.MDX (whatever the case of their names) and the obsolete files
//     move aside into a backup folder of the working directory;
//  4. the staged NAME.DBF (and NAME.MDX, where one was staged; obsolete files too where the set is
//     put back as it was) move in;
//  5. the journal and the backup folder are removed.
// A failure in 3 or 4 moves back what moved and rethrows the error, so the working directory is
// as it was; when even that fails, the journal stays and the next run finishes the replacement.
// A process killed anywhere after 2 is finished by the next run. The staging folder is left to
// the caller, who keeps it while a journal is pending.
void ReplaceTableSet(const std::filesystem::path& working_directory,
                     const std::filesystem::path& staging, const TableSet& set);

}  // namespace tha
