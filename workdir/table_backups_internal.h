// What table_backups.cpp asks of each system's half (table_backups_posix.cpp,
// table_backups_windows.cpp). Nothing outside workdir/ includes it.
#pragma once

#include <filesystem>
#include <string>

namespace tha::backups::internal {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The clock as the user reads it.
LocalTime Now();

// The working directory's absolute path as text that is the same however the directory is named
// (links followed on POSIX systems; on Windows, whatever the case of its letters).
std::string DirectoryIdentity(const std::filesystem::path& working_directory);

}  // namespace tha::backups::internal
