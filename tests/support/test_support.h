// Helpers the tests share: scratch directories, files, and running programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tha::test {

// A fresh directory under the system's temporary directory, removed at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// Every file of a directory (not recursive) with its bytes, sorted by name; folders end in '/'. The
// working directory's lock file is listed without its bytes, which are none and which Windows
// lets nobody read while an instance holds it.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::filesystem::path& directory);

// A directory's files with their bytes, as Snapshot gives them.
using Files = std::vector<std::pair<std::string, std::string>>;

// The files of a directory (the tables, after a run), the dates of last update of its tables
// blanked.
Files Tables(const std::filesystem::path& directory);

// Empties a directory and writes `files` into it.
void Restore(const std::filesystem::path& directory, const Files& files);

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};
// Runs a command line (UTF-8) through the platform's shell, sh or cmd.exe, with standard input
// from the null device. Arguments must be quoted by the caller with Quote.
ProcessResult RunCommand(const std::string& command_line);
// An argument quoted for the shell's command line. On Windows, for cmd.exe and the C runtime's
// parsing; an argument that cmd.exe cannot pass on unchanged (with '%' or '"') throws.
std::string Quote(const std::string& argument);
// The start of a command line that sets an environment variable for the command after it.
std::string WithVariable(const std::string& name, const std::string& value);
// The start of a command line that runs the command after it in `directory`.
std::string InDirectory(const std::filesystem::path& directory);

// A program of the build, by its name without the system's suffix (.exe on Windows).
std::filesystem::path ProgramPath(const std::string& name);
// A path as UTF-8 text, whatever the system's code page.
std::string Utf8(const std::filesystem::path& path);

// Runs the command line with `args`: the shipped build, or with a fault (THA_FAULT's value) its
// build for the tests, horadex-aulexa-faults, which obeys it.
ProcessResult RunProgramLine(const std::vector<std::string>& args, const std::string& fault = "");

// Whether the run ended killed by the fault switch's "kill" (as a power cut would end it), rather
// than ending by itself: sh reports SIGKILL as 137 (or the signal, when it execs the program);
// on Windows the process is terminated with exit code 9.
bool KilledByFault(const ProcessResult& result);

// Whether this test program can run Python (its dBase readers and writers, the project's
// generator scripts), as CMake found: a Windows program under Wine cannot wait for a Linux one (it
// returns at once with exit code 0), so those checks run in the Linux build.
inline constexpr bool kCanRunPython = THA_CAN_RUN_PYTHON;

// Runs a Python snippet with the Python that has dbfread and dbf; the script gets argv[1..]. Only
// where kCanRunPython.
ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args = {});

// Skips the test where Python cannot be run.
#define THA_NEEDS_PYTHON()                   \
  if (::tha::test::kCanRunPython) {          \
  } else                                     \
    GTEST_SKIP() << "Runs Python: Linux build only"

std::filesystem::path SourceDir();  // the project's source directory
std::filesystem::path BinaryDir();  // the build directory (the programs lie there)

}  // namespace tha::test
