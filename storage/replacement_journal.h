// The working directory's journal: renaming a set of tables one by one is not atomic, so before
// the first rename a small journal says what moves where, and a run that was cut short (a killed
// process, a power cut) is carried to its end by the next run of either direction before that run
// touches anything. The export keeps a second note while it writes its output, so that the
// temporary file of an interrupted save does not stay beside the input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tha::journal {

// One replacement: the old files of the working directory move into `backup`, then the new ones
// move from `staging` into the working directory. Names are file names, without folders.
struct Replacement {
  std::filesystem::path staging;
  std::filesystem::path backup;
  std::vector<std::string> old_files;  // UTF-8
  std::vector<std::string> new_files;  // UTF-8
};

// The folders a replacement in `working_directory` uses: the import writes the new tables into
// the staging folder; the old ones wait in the backup folder until the replacement is over.
std::filesystem::path StagingFolder(const std::filesystem::path& working_directory);
std::filesystem::path BackupFolder(const std::filesystem::path& working_directory);

// Writes the journal to the disk: from here on the replacement counts as under way, and an
// interrupted one is finished, not undone. Throws FileError.
void Begin(const std::filesystem::path& working_directory, const Replacement& replacement);

// Carries the moves out, skipping those already done; safe to repeat after any interruption.
void Finish(const std::filesystem::path& working_directory, const Replacement& replacement);

// Puts back what Finish moved, skipping what is already back; safe to repeat.
void RollBack(const std::filesystem::path& working_directory, const Replacement& replacement);

// Removes the journal: the replacement is over, one way or the other.
void End(const std::filesystem::path& working_directory);

// Whether a replacement journal lies in the directory.
bool Pending(const std::filesystem::path& working_directory);

// The export's note of the output it is about to save, removed once the save has ended.
void BeginOutput(const std::filesystem::path& working_directory,
                 const std::filesystem::path& output);
void EndOutput(const std::filesystem::path& working_directory);

enum class Recovery {
  kNothing,   // nothing was left
  kCleared,   // leftovers of an interrupted run were removed; the tables were not touched
  kFinished,  // an interrupted replacement was finished: the new tables are in place
};

// Finishes or clears what an interrupted run left. Call it with the directory lock held, before
// anything else. Throws (with a Spanish text) when the journal cannot be read or carried out; the
// journal then stays for the next attempt.
Recovery Recover(const std::filesystem::path& working_directory);

}  // namespace tha::journal
