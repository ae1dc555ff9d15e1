// The file door on Windows: handles, share modes for the tables' locks and for the temporaries of
// AtomicFileWriter, and a named kernel object for the directory lock (on a network drive, a file of
// the directory's that its holder shares with no one).
#include "storage/file_system.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0600
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // GetFinalPathNameByHandleW, LCMapStringEx
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "storage/file_system_internal.h"

namespace tha::files {

namespace fs = std::filesystem;
using internal::Checkpoint;
using internal::FailFault;
using internal::Fault;
using internal::kReadChunk;
using internal::Operation;

namespace {

// Whether the nearest of `path`'s ancestors that exists is a file, which the path goes through.
bool PathGoesThroughAFile(const fs::path& path) {
  std::error_code error;
  for (fs::path ancestor = path.parent_path(); !ancestor.empty();
       ancestor = ancestor.parent_path()) {
    const fs::file_status status = fs::status(ancestor, error);
    if (fs::exists(status)) return !fs::is_directory(status);
    if (ancestor == ancestor.parent_path()) break;
  }
  return false;
}

// Windows words its texts in the system's language, and Wine in English: the ones a user meets
// are given in the program's language, as on every other system. `file` tells apart what one
// code means for several situations.
std::string SystemMessage(DWORD code, const fs::path& file = {}) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no existe";
    case ERROR_PATH_NOT_FOUND:
      return !file.empty() && PathGoesThroughAFile(file) ? "una parte de la ruta no es una carpeta"
                                                         : "no existe";
    case ERROR_ACCESS_DENIED: {
      std::error_code error;
      if (!file.empty() && fs::is_directory(file, error)) return "es una carpeta";
      return "permiso denegado";
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "está en uso por otro programa";
    case ERROR_WRITE_PROTECT: return "el disco está protegido contra escritura";
    case ERROR_NOT_READY: return "la unidad no está preparada";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no queda espacio en el disco";
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC: return "error de entrada/salida del disco";
    case ERROR_FILENAME_EXCED_RANGE: return "el nombre es demasiado largo";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "el nombre no es válido";
    case ERROR_DIRECTORY: return "no es una carpeta";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "ya existe";
    case ERROR_DIR_NOT_EMPTY: return "la carpeta no está vacía";
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "no se encuentra la ruta de red";
    case ERROR_NETWORK_ACCESS_DENIED: return "la red deniega el acceso";
    default: {
      std::string text = std::system_category().message(static_cast<int>(code));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
      }
      return "error del sistema " + std::to_string(code) + (text.empty() ? "" : ": " + text);
    }
  }
}

[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       DWORD code) {
  throw FileError(kind, file, action + " " + QuotedPath(file) + ": " + SystemMessage(code, file));
}

FileError::Kind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileError::Kind::kNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError::Kind::kInUse;
    default:
      return FileError::Kind::kOther;
  }
}

HANDLE AsHandle(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }
NativeHandle AsNative(HANDLE handle) { return reinterpret_cast<NativeHandle>(handle); }

void WriteRaw(HANDLE handle, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, &at) || written == 0) {
      Fail(FileError::Kind::kOther, file, "No se puede escribir el archivo", GetLastError());
    }
    bytes.remove_prefix(written);
    offset += written;
  }
}

void WriteAll(HANDLE handle, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kWrite)) {
    WriteRaw(handle, offset, bytes.substr(0, bytes.size() / 2), file);
    if (fault.kill) internal::Die();
    FailFault(file, "No se puede escribir el archivo", fault);
  }
  WriteRaw(handle, offset, bytes, file);
}

// The directory's path as the system resolves it (links followed, short names made long), so
// that every way of naming one directory gives the same text; empty when the file system cannot
// tell.
std::wstring FinalPath(HANDLE directory) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(directory, path.data(),
                                                   static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size it needs, with the terminating null
  }
  return {};
}

// The name of a directory's lock: a kernel object of the whole machine (Global\, so that two
// users' sessions see the same one), keyed by the directory's full path in capitals, since
// Windows does not tell names apart by case. Object names may hold no backslash, so the path is
// hashed; two directories sharing a hash (one chance in 2^64) would only make each other's
// conversions wait.
std::wstring LockName(const fs::path& directory) {
  HANDLE handle = CreateFileW(directory.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), directory, "No se puede abrir el directorio", code);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool is_directory = GetFileInformationByHandle(handle, &info) &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::wstring path = FinalPath(handle);
  CloseHandle(handle);
  if (!is_directory) {
    Fail(FileError::Kind::kNotFound, directory, "No se puede abrir el directorio", ERROR_DIRECTORY);
  }
  if (path.empty()) path = fs::absolute(directory).lexically_normal().wstring();
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();

  std::wstring folded(path.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(),
                                   static_cast<int>(path.size()), folded.data(),
                                   static_cast<int>(folded.size()), nullptr, nullptr, 0);
  if (length > 0) {
    folded.resize(static_cast<std::size_t>(length));
  } else {
    folded = path;
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  }

  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const wchar_t unit : folded) {
    hash ^= static_cast<std::uint16_t>(unit);
    hash *= 1099511628211ull;
  }
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring name = L"Global\\horadex-aulexa-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xF];
  return name;
}

}  // namespace

namespace internal {

std::string SystemText(const std::error_code& error, const fs::path& file) {
  if (error.category() == std::system_category()) {
    return SystemMessage(static_cast<DWORD>(error.value()), file);
  }
  // Some of std::filesystem's failures come with the C library's numbers.
  if (error == std::errc::no_space_on_device) return SystemMessage(ERROR_DISK_FULL);
  if (error == std::errc::io_error) return SystemMessage(ERROR_WRITE_FAULT);
  if (error == std::errc::no_such_file_or_directory) {
    return SystemMessage(ERROR_PATH_NOT_FOUND, file);
  }
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return SystemMessage(ERROR_ACCESS_DENIED, file);
  }
  if (error == std::errc::file_exists) return SystemMessage(ERROR_ALREADY_EXISTS);
  if (error == std::errc::device_or_resource_busy) return SystemMessage(ERROR_SHARING_VIOLATION);
  if (error == std::errc::is_a_directory) return "es una carpeta";
  if (error == std::errc::not_a_directory) return "una parte de la ruta no es una carpeta";
  if (error == std::errc::filename_too_long) return SystemMessage(ERROR_FILENAME_EXCED_RANGE);
  return error.message();
}

[[noreturn]] void Die() {
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool RemoveIfAbandoned(const fs::path& temporary) {
  // A writer at work holds its temporary open without sharing, so this open fails until its
  // process has ended. Sharing deletion lets the removal below through while this handle keeps
  // the file from being opened again meanwhile.
  HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  try {
    RemoveFile(temporary);
  } catch (...) {
    CloseHandle(handle);
    throw;
  }
  CloseHandle(handle);
  return true;
}

}  // namespace internal

// ---- LockedFile ----

LockedFile LockedFile::Open(const fs::path& file, LockMode mode) {
  const DWORD share = mode == LockMode::kExclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  LockedFile opened;
  opened.path_ = file;
  opened.mode_ = mode;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  // A shared open reads what it may not write: a read-only file, or a table that another program
  // holds open letting others read but not write.
  if (handle == INVALID_HANDLE_VALUE && mode == LockMode::kShared &&
      (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)) {
    handle = CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  } else {
    opened.writable_ = handle != INVALID_HANDLE_VALUE;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    Fail(KindOf(code), file, "No se puede abrir el archivo", code);
  }
  opened.handle_ = AsNative(handle);
  return opened;
}

std::uint64_t LockedFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(AsHandle(handle_), &size)) {
    Fail(FileError::Kind::kOther, path_, "No se puede leer el archivo", GetLastError());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::string LockedFile::ReadAt(std::uint64_t offset, std::size_t count) const {
  std::string bytes;
  bytes.reserve(count);
  char buffer[kReadChunk];
  while (bytes.size() < count) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + bytes.size();
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min(sizeof buffer, count - bytes.size()));
    DWORD read = 0;
    if (!ReadFile(AsHandle(handle_), buffer, chunk, &read, &at)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      Fail(FileError::Kind::kOther, path_, "No se puede leer el archivo", code);
    }
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

void LockedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  WriteAll(AsHandle(handle_), offset, bytes, path_);
}

void LockedFile::Truncate(std::uint64_t size) {
  if (const Fault fault = Checkpoint(Operation::kTruncate)) {
    FailFault(path_, "No se puede escribir el archivo", fault);
  }
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(AsHandle(handle_), position, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(AsHandle(handle_))) {
    Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", GetLastError());
  }
}

void LockedFile::Flush() {
  if (const Fault fault = Checkpoint(Operation::kFlush)) {
    FailFault(path_, "No se puede guardar el archivo", fault);
  }
  if (!FlushFileBuffers(AsHandle(handle_))) {
    Fail(FileError::Kind::kOther, path_, "No se puede guardar el archivo", GetLastError());
  }
}

void LockedFile::Close() noexcept {
  if (handle_ == kNoHandle) return;
  CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

// ---- Whole files ----

std::string ReadWholeFile(const fs::path& file, std::size_t spare) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), file, "No se puede leer el archivo", code);
  }
  LARGE_INTEGER size{};
  std::string bytes;
  if (GetFileSizeEx(handle, &size)) {
    bytes.reserve(static_cast<std::size_t>(size.QuadPart) + spare);
  }
  char buffer[kReadChunk];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &read, nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(handle);
      Fail(FileError::Kind::kOther, file, "No se puede leer el archivo", code);
    }
    if (read == 0) break;
    bytes.append(buffer, read);
  }
  CloseHandle(handle);
  return bytes;
}

// Windows has no flush of a directory's entries; NTFS logs their changes itself.
void FlushDirectory(const fs::path& directory) {
  if (const Fault fault = Checkpoint(Operation::kFlushDirectory)) {
    FailFault(directory, "No se puede guardar el directorio", fault);
  }
}

std::optional<std::int64_t> LastWriteStamp(const fs::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const FILETIME& written = data.ftLastWriteTime;
  return static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                   written.dwLowDateTime);
}

void FlushFile(const fs::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), file, "No se puede guardar el archivo", code);
  }
  const bool flushed = FlushFileBuffers(handle);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!flushed) Fail(FileError::Kind::kOther, file, "No se puede guardar el archivo", code);
}

// ---- AtomicFileWriter ----

bool AtomicFileWriter::CreateTemporary() {
  // Opened without sharing: RemoveAbandonedTemporaries cannot open it while the writer lives.
  HANDLE handle = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    handle_ = AsNative(handle);
    return true;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return false;
  Fail(KindOf(code), target_, "No se puede escribir el archivo", code);
}

void AtomicFileWriter::Abandon() noexcept {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

void AtomicFileWriter::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) {
      Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", GetLastError());
    }
    bytes.remove_prefix(written);
  }
}

void AtomicFileWriter::Commit(Flush flush) {
  if (committed_) return;
  try {
    if (flush == Flush::kNow) {
      if (const Fault fault = Checkpoint(Operation::kFlush)) {
        FailFault(target_, "No se puede guardar el archivo", fault);
      }
      if (!FlushFileBuffers(AsHandle(handle_))) {
        Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", GetLastError());
      }
    }
    // The rename needs the file closed. In the instant between, another run's
    // RemoveAbandonedTemporaries could take it for abandoned; the rename then fails with an error
    // and the target stays as it was.
    CloseHandle(AsHandle(std::exchange(handle_, kNoHandle)));
    if (const Fault fault = Checkpoint(Operation::kRename)) {
      FailFault(target_, "No se puede reemplazar el archivo", fault);
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = GetLastError();
      Fail(KindOf(code), target_, "No se puede reemplazar el archivo", code);
    }
  } catch (...) {
    Abandon();
    throw;
  }
  committed_ = true;
  if (flush == Flush::kNow) FlushDirectory(target_.parent_path());
}

// ---- DirectoryLock ----

namespace {

// Whether `directory` lies on a network drive, which other computers may convert too: a kernel
// object of this computer keeps none of them out.
bool OnANetworkDrive(const fs::path& directory) {
  std::error_code error;
  const std::wstring absolute = fs::absolute(directory, error).wstring();
  if (error) return false;
  std::wstring root(std::max<std::size_t>(absolute.size() + 2, MAX_PATH + 1), L'\0');
  if (!GetVolumePathNameW(absolute.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return false;
  }
  return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

}  // namespace

std::optional<DirectoryLock> DirectoryLock::TryAcquire(const fs::path& directory) {
  const std::wstring name = LockName(directory);  // also: the directory is there, and is one
  if (fault_hook::DirectoryLocksUnsupported() || OnANetworkDrive(directory)) {
    // Every computer sees the share modes of the directory's files: the holder keeps its lock file
    // open sharing nothing, and the system removes the file with the holder's handle, also when
    // the holder is killed. A file left by a computer that went down is taken over.
    const fs::path lock_file = LockFileOf(directory);
    HANDLE file = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return std::nullopt;
      Fail(KindOf(code), lock_file, "No se puede bloquear el directorio", code);
    }
    DirectoryLock lock;
    lock.directory_ = directory;
    lock.lock_file_ = lock_file;
    lock.handle_ = AsNative(file);
    return lock;
  }
  // The object's existence is the lock: whoever creates it holds the directory, and any other
  // acquisition, in this process or another, finds it there. It is not inherited, and the system
  // destroys it with its last handle, so a killed holder leaves nothing behind.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD code = GetLastError();
  if (mutex == nullptr) {
    // Made by a holder of another user, whose object only that user may open.
    if (code == ERROR_ACCESS_DENIED) return std::nullopt;
    Fail(FileError::Kind::kOther, directory, "No se puede bloquear el directorio", code);
  }
  if (code == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return std::nullopt;
  }
  DirectoryLock lock;
  lock.directory_ = directory;
  lock.handle_ = AsNative(mutex);
  return lock;
}

void DirectoryLock::Release() noexcept {
  if (handle_ == kNoHandle) return;
  CloseHandle(AsHandle(handle_));  // a lock file goes with it
  handle_ = kNoHandle;
}

}  // namespace tha::files
