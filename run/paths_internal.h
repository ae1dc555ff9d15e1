// What paths.cpp asks of each system's half (paths_posix.cpp, paths_windows.cpp). Nothing outside
// run/ includes it.
#pragma once

#include <filesystem>

namespace tha::internal {

// An environment variable as a path, or empty when it is unset or empty.
std::filesystem::path EnvironmentPath(const char* name);

// Where the timetable product keeps its working directory when HORADEX_WORKDIR does not say.
std::filesystem::path SystemWorkingDirectory();

}  // namespace tha::internal
