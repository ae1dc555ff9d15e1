/*
 * Implements the shared test helpers that need no platform-specific calls: scratch directories,
 * whole-file reading and writing, directory snapshots and the command line of the program under
 * test. Snapshot reads through ReadFile, Tables masks part of what Snapshot returns, and Restore
 * writes such a list back through WriteFile. RunProgramLine only composes text and leaves quoting,
 * environment and execution to Quote, WithVariable and RunCommand.
 */
#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "storage/file_system.h"

namespace tha::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("tha-test-" + std::to_string(random()));
    // False means the directory already exists, so one that another run made is never adopted and
    // later deleted; the loop draws a new number.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor must.
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  // An empty file sets failbit on `bytes`, yet str() still gives "".
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    } else {
      files.emplace_back(entry.path().filename().string() + "/", "");
    }
  }
  // directory_iterator promises no order; sorting lets two snapshots be compared with ==.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Utf8(const fs::path& path) { return files::PathText(path); }

fs::path ProgramPath(const std::string& name) { return BinaryDir() / (name + THA_EXECUTABLE_SUFFIX); }

ProcessResult RunProgramLine(const std::vector<std::string>& args, const std::string& fault) {
  std::string line = fault.empty() ? Quote(Utf8(ProgramPath("horadex-aulexa")))
                                   : WithVariable("THA_FAULT", fault) +
                                         Quote(Utf8(ProgramPath("horadex-aulexa-faults")));
  for (const std::string& arg : args) line += " " + Quote(arg);
  return RunCommand(line);
}

fs::path SourceDir() { return THA_SOURCE_DIR; }
fs::path BinaryDir() { return THA_BINARY_DIR; }

Files Tables(const std::filesystem::path& directory) {
  Files files;
  for (auto [name, bytes] : Snapshot(directory)) {
    // Bytes 1 to 3 of a dBase header hold the update date; zeroing them makes runs on different
    // days compare equal.
    if (name.ends_with(".DBF") && bytes.size() > 3) bytes.replace(1, 3, 3, '\0');
    files.emplace_back(name, bytes);
  }
  return files;
}

void Restore(const std::filesystem::path& directory, const Files& files) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::filesystem::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : files) WriteFile(directory / name, bytes);
}

}  // namespace tha::test
