// The backups' system half on POSIX systems: the XDG state folder, the local clock, and a
// directory's path with its links followed.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "storage/file_system.h"
#include "workdir/table_backups.h"
#include "workdir/table_backups_internal.h"

namespace tha::backups {

namespace fs = std::filesystem;

namespace {

fs::path Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? fs::path() : fs::path(value);
}

}  // namespace

fs::path DefaultRoot() {
  // A relative XDG_STATE_HOME is to be ignored, as an unset one.
  if (const fs::path state = Variable("XDG_STATE_HOME"); state.is_absolute()) {
    return state / "transhoradexaulexa" / "copias";
  }
  fs::path home = Variable("HOME");
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
      home = user->pw_dir;
    }
  }
  if (home.empty()) {
    throw std::runtime_error(
        "No se encuentra la carpeta personal del usuario (HOME), donde se guardan las copias de "
        "las tablas");
  }
  return home / ".local" / "state" / "transhoradexaulexa" / "copias";
}

namespace internal {

LocalTime Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string DirectoryIdentity(const fs::path& working_directory) {
  std::error_code error;
  const fs::path absolute = fs::absolute(working_directory, error).lexically_normal();
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) resolved = absolute;
  std::string text = files::PathText(resolved);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace internal

}  // namespace tha::backups
