// The working directory's journal: renaming a set of tables one by one is not atomic, so before
// the first rename a small journal says what moves where, and a run that was cut short (a killed
// process, a power cut) is carried to its end by the next run of either direction before that run
// touches anything (workdir/working_directory.h). The steps of a replacement, and what an
// interruption leaves at each, are numbered where they are carried out (workdir/replacement.cpp).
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

// Writes the journal to the disk: from here on the replacement counts as under way, and an
// interrupted one is finished, not undone. Throws FileError.
void Begin(const std::filesystem::path& working_directory, const Replacement& replacement);

// Carries the moves out (steps 5 and 6 of a replacement), skipping those already done; safe to
// repeat after any interruption.
void Finish(const std::filesystem::path& working_directory, const Replacement& replacement);

// Puts back what Finish moved, skipping what is already back; safe to repeat.
void RollBack(const std::filesystem::path& working_directory, const Replacement& replacement);

// Removes the journal and then the backup folder (step 7): the replacement is over, one way or the
// other.
void End(const std::filesystem::path& working_directory);

// Whether a replacement journal lies in the directory.
bool Pending(const std::filesystem::path& working_directory);

// The replacement a pending journal describes. Throws (with a Spanish text) when the journal
// cannot be read or is damaged.
Replacement Read(const std::filesystem::path& working_directory);

}  // namespace tha::journal
