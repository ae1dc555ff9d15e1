#include "run/paths.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include "text/wide_text.h"
#endif

namespace tha {

namespace fs = std::filesystem;

namespace {

// An environment variable as a path, or empty when it is unset or empty.
fs::path EnvironmentPath(const char* name) {
#ifdef _WIN32
  std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
  value.resize(written);
  return fs::path(value).make_preferred();
#else
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  return fs::path(value);
#endif
}

}  // namespace

fs::path DefaultWorkingDirectory() {
  if (fs::path configured = EnvironmentPath("HORADEX_WORKDIR"); !configured.empty()) {
    return configured;
  }
#ifdef _WIN32
  return fs::path(L"C:\\HTEMP");
#else
  fs::path prefix = EnvironmentPath("WINEPREFIX");
  if (prefix.empty()) prefix = EnvironmentPath("HOME") / ".wine";
  return prefix / "drive_c" / "HTEMP";
#endif
}

fs::path ExecutableDirectory() {
#ifdef _WIN32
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
#else
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path();
  return executable.parent_path();
#endif
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
  }
#endif
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

fs::path PathFromUtf8(std::string_view utf8) {
  fs::path path(std::u8string(utf8.begin(), utf8.end()));
#ifdef _WIN32
  path.make_preferred();
#endif
  return path;
}

}  // namespace tha
