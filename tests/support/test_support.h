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

// Every file of a directory (not recursive) with its bytes, sorted by name.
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
// Runs a command line through the shell (arguments must be quoted by the caller with Quote).
ProcessResult RunCommand(const std::string& command_line);
std::string Quote(const std::string& argument);

// Runs the command line with `args`: the shipped build, or with a fault (THA_FAULT's value) its
// build for the tests, horadex-aulexa-faults, which obeys it.
ProcessResult RunProgramLine(const std::vector<std::string>& args, const std::string& fault = "");

// Runs a Python snippet with the Python that has dbfread and dbf; the script gets argv[1..].
ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args = {});

std::filesystem::path SourceDir();  // the project's source directory
std::filesystem::path BinaryDir();  // the build directory (the programs lie there)

}  // namespace tha::test
