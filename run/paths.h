// Where the program finds things, and what its system hands it: the working directory of the
// timetable product, the program's own directory, its arguments and its standard streams. Each
// system implements what differs in a file of its own (paths_posix.cpp, paths_windows.cpp); what
// they share is in paths.cpp.
#pragma once

#include <filesystem>
#include <string>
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

// Standard output and error pass the program's bytes on as written, as they do on Linux: on
// Windows the C runtime's text mode would turn every "\n" into "\r\n". The command-line programs
// call it first thing.
void SetBinaryStandardStreams();

// Memory a conversion frees stays with the program for the buffers it takes next, instead of
// going back to the system at once: a large school's conversion frees and takes again tens of
// megabytes (the file as read, decoded and parsed; the tables' rows), and every page fresh from
// the system costs a fault when first touched. The programs call it first thing.
void KeepFreedMemoryForReuse();

}  // namespace tha
