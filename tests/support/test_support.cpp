#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace tha::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("tha-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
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
  std::sort(files.begin(), files.end());
  return files;
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

// Quoted as the C runtime splits a command line: backslashes are literal except before a quote.
std::string Quote(const std::string& argument) {
  if (argument.find_first_of("%\"") != std::string::npos) {
    throw std::invalid_argument("cmd.exe cannot pass on this argument unchanged: " + argument);
  }
  std::string quoted = "\"" + argument;
  const std::size_t trailing = quoted.size() - quoted.find_last_not_of('\\') - 1;
  quoted.append(trailing, '\\');
  return quoted + "\"";
}

std::string WithVariable(const std::string& name, const std::string& value) {
  if (value.find_first_of("%\"") != std::string::npos) {
    throw std::invalid_argument("cmd.exe cannot set this value unchanged: " + value);
  }
  return "set \"" + name + "=" + value + "\" && ";
}

std::string InDirectory(const fs::path& directory) {
  return "cd /d " + Quote(Utf8(directory)) + " && ";
}

ProcessResult RunCommand(const std::string& command_line) {
  // Right after a test killed a program, Wine now and then fails to start the next one: cmd.exe
  // does not start, or it cannot start the command (exit 9009). Neither ran any of the command,
  // and the programs the tests start are there, so it is tried again.
  constexpr int kAttempts = 4;
  constexpr DWORD kCommandNotStarted = 9009;
  for (int attempt = 1;; ++attempt) {
    ScratchDir scratch;
    const fs::path out = scratch / "out";
    const fs::path err = scratch / "err";
    const std::string full = command_line + " >" + Quote(Utf8(out)) + " 2>" + Quote(Utf8(err)) +
                             " <NUL";
    // /s: cmd.exe takes everything between the outer quotes as it is.
    std::wstring line = L"cmd.exe /d /s /c \"" + Wide(full) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      if (attempt < kAttempts) {
        Sleep(500);
        continue;
      }
      throw std::runtime_error("cannot start cmd.exe for: " + command_line);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code == kCommandNotStarted && attempt < kAttempts) {
      Sleep(500);
      continue;
    }
    ProcessResult result;
    result.exit_code = static_cast<int>(code);
    result.out = fs::exists(out) ? ReadFile(out) : "";
    result.err = fs::exists(err) ? ReadFile(err) : "";
    return result;
  }
}

HeldFile::HeldFile(const fs::path& file, const std::string& share) {
  const fs::path ready = signals_ / "ready";
  std::wstring line = Wide(Quote(Utf8(ProgramPath("hold-table"))) + " " + Quote(Utf8(file)) + " " +
                           share + " " + Quote(Utf8(ready)) + " " +
                           Quote(Utf8(signals_ / "stop")));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    throw std::runtime_error("cannot start hold-table");
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  // Until it holds the file, or has ended without.
  while (!fs::exists(ready)) {
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
      CloseHandle(process.hProcess);
      throw std::runtime_error("hold-table could not hold " + Utf8(file));
    }
  }
}

HeldFile::~HeldFile() {
  try {
    WriteFile(signals_ / "stop", "");
  } catch (...) {
    TerminateProcess(process_, 1);
  }
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
}

ProcessResult RunPython(const std::string&, const std::vector<std::string>&) {
  throw std::logic_error("no Python for a Windows test program: mark the test THA_NEEDS_PYTHON()");
}

#else

std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string WithVariable(const std::string& name, const std::string& value) {
  return name + "=" + Quote(value) + " ";
}

std::string InDirectory(const fs::path& directory) { return "cd " + Quote(Utf8(directory)) + " && "; }

ProcessResult RunCommand(const std::string& command_line) {
  ScratchDir scratch;
  const fs::path out = scratch / "out";
  const fs::path err = scratch / "err";
  const std::string full = command_line + " >" + Quote(out.string()) + " 2>" + Quote(err.string()) +
                           " </dev/null";
  ProcessResult result;
  const int status = std::system(full.c_str());
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = fs::exists(out) ? ReadFile(out) : "";
  result.err = fs::exists(err) ? ReadFile(err) : "";
  return result;
}

ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args) {
  ScratchDir scratch;
  const fs::path file = scratch / "script.py";
  WriteFile(file, script);
  std::string command = Quote(THA_PYTHON) + " " + Quote(file.string());
  for (const auto& arg : args) command += " " + Quote(arg);
  return RunCommand(command);
}

#endif

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path ProgramPath(const std::string& name) { return BinaryDir() / (name + THA_EXECUTABLE_SUFFIX); }

ProcessResult RunProgramLine(const std::vector<std::string>& args, const std::string& fault) {
  std::string line = fault.empty() ? Quote(Utf8(ProgramPath("horadex-aulexa")))
                                   : WithVariable("THA_FAULT", fault) +
                                         Quote(Utf8(ProgramPath("horadex-aulexa-faults")));
  for (const std::string& arg : args) line += " " + Quote(arg);
  return RunCommand(line);
}

bool KilledByFault(const ProcessResult& result) {
#ifdef _WIN32
  return result.exit_code == 9;
#else
  return result.exit_code == 137 || result.exit_code == -1;
#endif
}

fs::path SourceDir() { return THA_SOURCE_DIR; }
fs::path BinaryDir() { return THA_BINARY_DIR; }

Files Tables(const std::filesystem::path& directory) {
  Files files;
  for (auto [name, bytes] : Snapshot(directory)) {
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
