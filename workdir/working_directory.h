// The working directory belongs to the timetable program. A conversion holds it for the whole of
// its run and leaves in it the tables and nothing of its own: the lock is the directory's own, so
// nothing is written for it, and what a replacement keeps there (the new tables, the old ones
// moved aside, the journal) goes when the replacement is over. Only a run cut short in the middle
// of a replacement leaves them, and the next run of either direction, or the recover command,
// finishes it first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "storage/file_system.h"

namespace tha::workdir {

// What a replacement keeps in the working directory while it lasts: the folder the import writes
// its new tables into (inside, so that they move into place by renaming), the folder the old ones
// wait in, and the journal of the moves (workdir/replacement_journal.h).
std::filesystem::path StagingPath(const std::filesystem::path& working_directory);
std::filesystem::path BackupPath(const std::filesystem::path& working_directory);
std::filesystem::path JournalPath(const std::filesystem::path& working_directory);

enum class Recovery {
  kNothing,   // nothing was left
  kCleared,   // leftovers of an interrupted run were removed; the tables were not touched
  kFinished,  // an interrupted replacement was finished: the new tables are in place
};

enum class Direction { kImport, kExport };

// One run's hold on a working directory, for as long as the object lives: the directory is locked
// against every other conversion, in this process or another, and what an interrupted run left
// has been finished or cleared before the run touches anything.
class Hold {
 public:
  // Throws std::runtime_error with the text for the user when the directory does not exist, when
  // another conversion holds it, or when the journal of an interrupted replacement cannot be read
  // or carried out (the journal then stays for the next attempt).
  explicit Hold(const std::filesystem::path& directory);

  const std::filesystem::path& Directory() const { return lock_.Directory(); }
  Recovery Recovered() const { return recovered_; }
  // The line for the run's report when taking the directory finished an interrupted replacement.
  std::optional<std::string> RecoveryWarning(Direction direction) const;

 private:
  files::DirectoryLock lock_;
  Recovery recovered_;
};

// What the recover command does: holds the directory as a run would, which finishes or clears what
// an interrupted run left, and lets it go at once. Throws as Hold does.
Recovery Recover(const std::filesystem::path& directory);

// A look at a directory that changes nothing in it, for a run that only compares (a dry run):
// the directory is locked against every other conversion as by Hold, but what an interrupted run
// left stays as it is. Throws std::runtime_error with the text for the user when the directory does
// not exist, when another conversion holds it, or when an interrupted replacement is pending: the
// tables are then half replaced, and only recovering them (which writes) makes them comparable.
class Look {
 public:
  explicit Look(const std::filesystem::path& directory);
  const std::filesystem::path& Directory() const { return lock_.Directory(); }

 private:
  files::DirectoryLock lock_;
};

// A folder of its own in the system's temporary folder, removed with everything in it at
// destruction: where a dry run writes the tables it does not keep.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The staging folder of a held directory, made empty at construction and removed at destruction,
// unless a replacement journal still needs the tables in it.
class StagingFolder {
 public:
  explicit StagingFolder(const Hold& hold);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path working_directory_;
  std::filesystem::path path_;
};

}  // namespace tha::workdir
