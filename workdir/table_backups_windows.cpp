// The backups' system half on Windows: the user's local application data folder, the local
// clock, and a directory's path whatever the case of its letters.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "storage/file_system.h"
#include "workdir/table_backups.h"
#include "workdir/table_backups_internal.h"

namespace tha::backups {

namespace fs = std::filesystem;

namespace {

std::wstring Variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value;
}

}  // namespace

fs::path DefaultRoot() {
  fs::path local(Variable(L"LOCALAPPDATA"));
  if (!local.is_absolute()) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                folder))) {
      throw std::runtime_error(
          "No se encuentra la carpeta de datos del usuario (LOCALAPPDATA), donde se guardan las "
          "copias de las tablas");
    }
    local = fs::path(folder);
  }
  return local.make_preferred() / L"TransHoradexAulexa" / L"copias";
}

namespace internal {

LocalTime Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::string DirectoryIdentity(const fs::path& working_directory) {
  std::error_code error;
  std::wstring text = fs::absolute(working_directory, error).lexically_normal().wstring();
  while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  // Windows does not tell names apart by case: C:\HTEMP and c:\htemp are one directory.
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return files::PathText(fs::path(text));
}

}  // namespace internal

}  // namespace tha::backups
