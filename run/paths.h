// Where the program finds things: the working directory of the timetable product and the
// program's own directory.
#pragma once

#include <filesystem>

namespace tha {

// HORADEX_WORKDIR when set; else C:\HTEMP on Windows; else drive_c/HTEMP inside the Wine prefix
// ($WINEPREFIX, by default ~/.wine), where the timetable product keeps it under Wine.
std::filesystem::path DefaultWorkingDirectory();

// The directory of the running executable.
std::filesystem::path ExecutableDirectory();

}  // namespace tha
