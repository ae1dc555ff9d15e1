// The tests' Windows half: programs run through cmd.exe, and another program that holds a file.
#include <stdexcept>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "support/held_file_windows.h"
#include "support/test_support.h"
#include "text/wide_text.h"

namespace tha::test {

namespace fs = std::filesystem;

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
    std::wstring line = L"cmd.exe /d /s /c \"" + WideFromUtf8(full) + L"\"";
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
  std::wstring line =
      WideFromUtf8(Quote(Utf8(ProgramPath("hold-table"))) + " " + Quote(Utf8(file)) + " " +
                   share + " " + Quote(Utf8(ready)) + " " + Quote(Utf8(signals_ / "stop")));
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

bool KilledByFault(const ProcessResult& result) { return result.exit_code == 9; }

}  // namespace tha::test
