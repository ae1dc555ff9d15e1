// What finding things does the same way on every system; the rest is in paths_posix.cpp and
// paths_windows.cpp.
#include "run/paths.h"

#include <string>

#include "run/paths_internal.h"

namespace tha {

std::filesystem::path DefaultWorkingDirectory() {
  if (std::filesystem::path configured = internal::EnvironmentPath("HORADEX_WORKDIR");
      !configured.empty()) {
    return configured;
  }
  return internal::SystemWorkingDirectory();
}

// make_preferred changes nothing where '/' is the only separator.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
  path.make_preferred();
  return path;
}

}  // namespace tha
