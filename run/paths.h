// Where the program finds things: the working directory of the timetable product and the
// program's own directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tha {

// HORADEX_WORKDIR when set; else C:\HTEMP on Windows; else drive_c/HTEMP inside the Wine prefix
// ($WINEPREFIX, by default ~/.wine), where the timetable product keeps it under Wine.
std::filesystem::path DefaultWorkingDirectory();

// The directory of the running executable.
std::filesystem::path ExecutableDirectory();

// The program's arguments after its name, as UTF-8. On Windows they are read from the wide
// command line: the narrow argv is in the ANSI code page and mangles what that cannot hold.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// A path given as UTF-8 text; on Windows with its separators all made backslashes, so that
// messages that name it or a file inside it show one kind.
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace tha
