// What finding things does the same way on every system; the rest is in paths_posix.cpp and
// paths_windows.cpp.
#include "run/paths.h"

#include "run/paths_internal.h"

namespace tha {

std::filesystem::path DefaultWorkingDirectory() {
  if (std::filesystem::path configured = internal::EnvironmentPath("HORADEX_WORKDIR");
      !configured.empty()) {
    return configured;
  }
  return internal::SystemWorkingDirectory();
}

}  // namespace tha
