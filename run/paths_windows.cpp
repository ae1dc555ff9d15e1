// Where the program finds things on Windows: the environment, the program's file and the command
// line are read wide, since their narrow forms are in the ANSI code page.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include "run/paths.h"
#include "run/paths_internal.h"
#include "text/wide_text.h"

namespace tha {

namespace fs = std::filesystem;

namespace internal {

fs::path EnvironmentPath(const char* name) {
  std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
  value.resize(written);
  return fs::path(value).make_preferred();
}

fs::path SystemWorkingDirectory() { return fs::path(L"C:\\HTEMP"); }

}  // namespace internal

fs::path ExecutableDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fs::current_path();
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return fs::path(buffer).parent_path();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
  }
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void SetBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The C runtime's heap is the system's own, which keeps what is freed for the blocks that follow.
void KeepFreedMemoryForReuse() {}

}  // namespace tha
