// Where the program finds things on Linux and other POSIX systems: the environment's and the
// arguments' bytes are the program's UTF-8 as they are.
#include <malloc.h>

#include <cstdlib>
#include <system_error>

#include "run/paths.h"
#include "run/paths_internal.h"

namespace tha {

namespace fs = std::filesystem;

namespace internal {

fs::path EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  return fs::path(value);
}

fs::path SystemWorkingDirectory() {
  fs::path prefix = EnvironmentPath("WINEPREFIX");
  if (prefix.empty()) prefix = EnvironmentPath("HOME") / ".wine";
  return prefix / "drive_c" / "HTEMP";
}

}  // namespace internal

fs::path ExecutableDirectory() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path();
  return executable.parent_path();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A POSIX stream never translates its bytes.
void SetBinaryStandardStreams() {}

// The GNU C library maps each block above its threshold (at first 128 KiB) apart and unmaps it
// when freed, and gives the top of the heap back above 128 KiB: blocks up to 32 MiB now come from
// the heap, and up to 256 MiB freed stays there.
void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace tha
