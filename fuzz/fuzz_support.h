// What the fuzz targets share: scratch directories on a memory file system where there is one, a
// person who answers every question at once, and snapshots that show whether a run changed files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_host.h"

namespace tha::fuzz {

// A fresh directory for this process, removed at exit.
std::filesystem::path ScratchDirectory(std::string_view name);

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// Copies the files of a folder into another, made when missing, through the program's own file
// layer: it retries a read that a signal interrupts, where std::filesystem::copy gives up ("cannot
// copy: Interrupted system call"), and a long fuzzing run gets such signals.
void CopyFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// Every file under a directory (recursively) with its bytes, by relative path.
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const std::filesystem::path& directory);

// Stops the fuzzer with a message: a property of the run did not hold.
[[noreturn]] void Violated(const std::string& what);

// Answers the file dialog with one file, picks the first template offered, keeps quiet.
class QuietHost : public RunHost {
 public:
  explicit QuietHost(std::string file) : file_(std::move(file)) {}
  std::optional<std::string> ChooseExchangeFile(const std::string&) override { return file_; }
  void ShowMessage(const RunMessage&) override {}
  std::string ChooseTemplate(const TemplateChoice& choice) override;
  void SetBusy(bool) override {}

 private:
  std::string file_;
};

// The project's source directory, for the example school.
std::filesystem::path SourceDirectory();

// This process's id, which keeps apart the scratch directories of fuzzers run side by side. Each
// system's half defines it (fuzz_support_posix.cpp, fuzz_support_windows.cpp).
unsigned long ProcessId();

}  // namespace tha::fuzz
