#include "storage/file_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tha::files {

namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

FileError::FileError(Kind kind, fs::path file, const std::string& what)
    : std::runtime_error(what), kind_(kind), file_(std::move(file)) {}

namespace {

std::string Quoted(const fs::path& file) { return "'" + PathText(file) + "'"; }

// What a file operation is, for the fault injection of test builds.
enum class Operation { kCreate, kWrite, kTruncate, kFlush, kFlushDirectory, kRename, kRemove };

// A fault to act out instead of the operation: fail it (after writing half of what a write was
// given) or end the process there.
struct Fault {
  bool fail = false;
  bool disk_full = false;
  bool kill = false;
  explicit operator bool() const { return fail || kill; }
};

#ifdef THA_FAULT_INJECTION

struct FaultState {
  faults::Kind kind = faults::Kind::kNone;
  unsigned at = 0;
  unsigned count = 0;
};

void PrintOperationCount();

FaultState FromEnvironment() {
  FaultState state;
  const char* setting = std::getenv("THA_FAULT");
  if (setting == nullptr) return state;
  const std::string text = setting;
  if (text == "count") {
    std::atexit(PrintOperationCount);
    return state;
  }
  const std::size_t at = text.find('@');
  const std::string kind = text.substr(0, at);
  if (at != std::string::npos) {
    state.at = static_cast<unsigned>(std::strtoul(text.c_str() + at + 1, nullptr, 10));
  }
  if (kind == "disk-full") state.kind = faults::Kind::kDiskFull;
  if (kind == "io-error") state.kind = faults::Kind::kIoError;
  if (kind == "kill") state.kind = faults::Kind::kKill;
  return state;
}

FaultState& State() {
  static FaultState state = FromEnvironment();
  return state;
}

void PrintOperationCount() { std::fprintf(stderr, "operaciones de archivo: %u\n", State().count); }

[[noreturn]] void Die() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  std::raise(SIGKILL);
#endif
  std::abort();
}

Fault Checkpoint(Operation operation) {
  FaultState& state = State();
  const unsigned number = ++state.count;
  Fault fault;
  switch (state.kind) {
    case faults::Kind::kNone: break;
    case faults::Kind::kDiskFull:
      // Only what adds data needs space.
      fault.fail = number >= state.at &&
                   (operation == Operation::kCreate || operation == Operation::kWrite ||
                    operation == Operation::kTruncate || operation == Operation::kFlush);
      fault.disk_full = true;
      break;
    case faults::Kind::kIoError: fault.fail = number == state.at; break;
    case faults::Kind::kKill: fault.kill = number == state.at; break;
  }
  if (fault.kill && operation != Operation::kWrite) Die();
  return fault;
}

#else

constexpr Fault Checkpoint(Operation) { return {}; }
[[noreturn]] void Die() { std::abort(); }

#endif

// Reads go through a small buffer into a string reserved to the file's size: the string's memory
// is then written once, instead of being cleared first and filled after.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

#ifdef _WIN32

// The two that the tests provoke read as on every other system; Windows words the rest itself.
std::string SystemMessage(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no queda espacio en el disco";
    case ERROR_WRITE_FAULT:
    case ERROR_CRC: return "error de entrada/salida del disco";
    default: return std::system_category().message(static_cast<int>(code));
  }
}

[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       DWORD code) {
  throw FileError(kind, file, action + " " + Quoted(file) + ": " + SystemMessage(code));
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

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

DWORD FaultCode(const Fault& fault) {
  return fault.disk_full ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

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
    if (fault.kill) Die();
    Fail(FileError::Kind::kOther, file, "No se puede escribir el archivo", FaultCode(fault));
  }
  WriteRaw(handle, offset, bytes, file);
}

#else

// The system's own texts are English on most machines; the common ones in the program's language.
std::string SystemMessage(int code) {
  switch (code) {
    case ENOSPC: return "no queda espacio en el disco";
#ifdef EDQUOT
    case EDQUOT: return "se ha agotado la cuota de disco";
#endif
    case EIO: return "error de entrada/salida del disco";
    case EACCES:
    case EPERM: return "permiso denegado";
    case EROFS: return "el sistema de archivos es de solo lectura";
    case ENOENT: return "no existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case EEXIST: return "ya existe";
    default: return std::generic_category().message(code);
  }
}

int FaultCode(const Fault& fault) { return fault.disk_full ? ENOSPC : EIO; }

[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       int code) {
  throw FileError(kind, file, action + " " + Quoted(file) + ": " + SystemMessage(code));
}

FileError::Kind KindOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileError::Kind::kNotFound;
    default:
      return FileError::Kind::kOther;
  }
}

int OpenRetrying(const fs::path& file, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(file.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes the lock of an open file description without waiting. On Linux an
// open-file-description lock, so that two opens in one process conflict; elsewhere flock(),
// which also belongs to the open file description.
bool TryLock(int fd, LockMode mode) {
#ifdef F_OFD_SETLK
  struct flock lock {};
  lock.l_type = mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (result < 0 && errno == EINTR);
  return result == 0;
#else
  int result;
  do {
    result = ::flock(fd, (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  return result == 0;
#endif
}

bool LockRefused(int code) { return code == EAGAIN || code == EACCES || code == EWOULDBLOCK; }

void WriteRaw(int fd, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(FileError::Kind::kOther, file, "No se puede escribir el archivo", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

void WriteAll(int fd, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kWrite)) {
    WriteRaw(fd, offset, bytes.substr(0, bytes.size() / 2), file);
    if (fault.kill) Die();
    Fail(FileError::Kind::kOther, file, "No se puede escribir el archivo", FaultCode(fault));
  }
  WriteRaw(fd, offset, bytes, file);
}

void SyncFile(int fd, const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kFlush)) {
    Fail(FileError::Kind::kOther, file, "No se puede guardar el archivo", FaultCode(fault));
  }
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  if (result < 0) Fail(FileError::Kind::kOther, file, "No se puede guardar el archivo", errno);
}

#endif

}  // namespace

// ---- LockedFile ----

LockedFile::~LockedFile() { Close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : path_(std::move(other.path_)), mode_(other.mode_), writable_(other.writable_) {
#ifdef _WIN32
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    mode_ = other.mode_;
    writable_ = other.writable_;
#ifdef _WIN32
    handle_ = std::exchange(other.handle_, nullptr);
  #else
    fd_ = std::exchange(other.fd_, -1);
#endif
  }
  return *this;
}

#ifdef _WIN32

LockedFile LockedFile::Open(const fs::path& file, LockMode mode) {
  const DWORD share = mode == LockMode::kExclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  LockedFile opened;
  opened.path_ = file;
  opened.mode_ = mode;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (handle == INVALID_HANDLE_VALUE && code == ERROR_ACCESS_DENIED && mode == LockMode::kShared) {
    handle = CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  } else {
    opened.writable_ = handle != INVALID_HANDLE_VALUE;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    Fail(KindOf(code), file, "No se puede abrir el archivo", code);
  }
  opened.handle_ = handle;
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
    Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", FaultCode(fault));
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
    Fail(FileError::Kind::kOther, path_, "No se puede guardar el archivo", FaultCode(fault));
  }
  if (!FlushFileBuffers(AsHandle(handle_))) {
    Fail(FileError::Kind::kOther, path_, "No se puede guardar el archivo", GetLastError());
  }
}

void LockedFile::Close() noexcept {
  if (handle_ == nullptr) return;
  CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
}

#else

LockedFile LockedFile::Open(const fs::path& file, LockMode mode) {
  LockedFile opened;
  opened.path_ = file;
  opened.mode_ = mode;
  int fd = OpenRetrying(file, O_RDWR);
  int code = fd < 0 ? errno : 0;
  if (fd < 0 && (code == EACCES || code == EROFS) && mode == LockMode::kShared) {
    fd = OpenRetrying(file, O_RDONLY);
    code = fd < 0 ? errno : 0;
  } else {
    opened.writable_ = fd >= 0;
  }
  if (fd < 0) {
    Fail(KindOf(code), file, "No se puede abrir el archivo", code);
  }
  opened.fd_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    Fail(FileError::Kind::kOther, file, "No se puede abrir el archivo", EISDIR);
  }
  if (!TryLock(fd, mode)) {
    const int lock_code = errno;
    if (LockRefused(lock_code)) {
      throw FileError(FileError::Kind::kInUse, file,
                      "El archivo " + Quoted(file) + " está en uso");
    }
    Fail(FileError::Kind::kOther, file, "No se puede bloquear el archivo", lock_code);
  }
  return opened;
}

std::uint64_t LockedFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) < 0) {
    Fail(FileError::Kind::kOther, path_, "No se puede leer el archivo", errno);
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::string LockedFile::ReadAt(std::uint64_t offset, std::size_t count) const {
  std::string bytes;
  bytes.reserve(count);
  char buffer[kReadChunk];
  while (bytes.size() < count) {
    const ssize_t read = ::pread(fd_, buffer, std::min(sizeof buffer, count - bytes.size()),
                                 static_cast<off_t>(offset + bytes.size()));
    if (read < 0) {
      if (errno == EINTR) continue;
      Fail(FileError::Kind::kOther, path_, "No se puede leer el archivo", errno);
    }
    if (read == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
  }
  return bytes;
}

void LockedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  WriteAll(fd_, offset, bytes, path_);
}

void LockedFile::Truncate(std::uint64_t size) {
  if (const Fault fault = Checkpoint(Operation::kTruncate)) {
    Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", FaultCode(fault));
  }
  int result;
  do {
    result = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (result < 0 && errno == EINTR);
  if (result < 0) Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", errno);
}

void LockedFile::Flush() { SyncFile(fd_, path_); }

void LockedFile::Close() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor of the description releases its lock
  fd_ = -1;
}

#endif

std::string LockedFile::ReadAll() const { return ReadAt(0, static_cast<std::size_t>(Size())); }

// ---- Whole files ----

std::string ReadWholeFile(const fs::path& file) {
#ifdef _WIN32
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), file, "No se puede leer el archivo", code);
  }
  LARGE_INTEGER size{};
  std::string bytes;
  if (GetFileSizeEx(handle, &size)) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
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
#else
  const int fd = OpenRetrying(file, O_RDONLY);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), file, "No se puede leer el archivo", code);
  }
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    if (read < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      Fail(FileError::Kind::kOther, file, "No se puede leer el archivo", code);
    }
    if (read == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
  }
  ::close(fd);
  return bytes;
#endif
}

void FlushDirectory(const fs::path& directory) {
  if (const Fault fault = Checkpoint(Operation::kFlushDirectory)) {
    Fail(FileError::Kind::kOther, directory, "No se puede guardar el directorio", FaultCode(fault));
  }
#ifdef _WIN32
  (void)directory;
#else
  const int fd = OpenRetrying(directory.empty() ? fs::path(".") : directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) Fail(FileError::Kind::kOther, directory, "No se puede abrir el directorio", errno);
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  const int code = errno;
  ::close(fd);
  // Some file systems cannot flush a directory; the rename itself has happened.
  if (result < 0 && code != EINVAL && code != ENOTSUP) {
    Fail(FileError::Kind::kOther, directory, "No se puede guardar el directorio", code);
  }
#endif
}

// ---- AtomicFileWriter ----

namespace {

std::atomic<unsigned> temporary_counter{0};

fs::path TemporaryBeside(const fs::path& target, unsigned attempt) {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  fs::path name = target.filename();
  name += "." + std::to_string(process) + "-" + std::to_string(temporary_counter++ + attempt) +
          ".tmp";
  return target.parent_path() / name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  if (const Fault fault = Checkpoint(Operation::kCreate)) {
    Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", FaultCode(fault));
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary_ = TemporaryBeside(target_, attempt);
#ifdef _WIN32
    HANDLE handle = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      Fail(KindOf(code), target_, "No se puede escribir el archivo", code);
    }
#else
    const int fd = OpenRetrying(temporary_, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      fd_ = fd;
      return;
    }
    const int code = errno;
    if (code != EEXIST) {
      Fail(KindOf(code), target_, "No se puede escribir el archivo", code);
    }
#endif
  }
  throw FileError(FileError::Kind::kOther, target_,
                  "No se puede escribir el archivo " + Quoted(target_) +
                      ": no se puede crear un archivo temporal junto a él");
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) Abandon();
}

void AtomicFileWriter::Abandon() noexcept {
#ifdef _WIN32
  if (handle_ != nullptr) CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
#else
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
#endif
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

void AtomicFileWriter::Write(std::string_view bytes) {
  try {
    if (const Fault fault = Checkpoint(Operation::kWrite)) {
      WriteRaw(bytes.substr(0, bytes.size() / 2));
      if (fault.kill) Die();
      Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", FaultCode(fault));
    }
    WriteRaw(bytes);
  } catch (...) {
    Abandon();
    throw;
  }
}

void AtomicFileWriter::WriteRaw(std::string_view bytes) {
#ifdef _WIN32
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) {
      Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", GetLastError());
    }
    bytes.remove_prefix(written);
  }
#else
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
#endif
}

void AtomicFileWriter::Commit(Flush flush) {
  if (committed_) return;
  try {
#ifdef _WIN32
    if (const Fault fault = Checkpoint(Operation::kFlush)) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", FaultCode(fault));
    }
    if (flush == Flush::kNow && !FlushFileBuffers(AsHandle(handle_))) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", GetLastError());
    }
    CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    if (const Fault fault = Checkpoint(Operation::kRename)) {
      Fail(FileError::Kind::kOther, target_, "No se puede reemplazar el archivo", FaultCode(fault));
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = GetLastError();
      Fail(KindOf(code), target_, "No se puede reemplazar el archivo", code);
    }
#else
    if (flush == Flush::kNow) SyncFile(fd_, target_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) < 0 && errno != EINTR) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", errno);
    }
    if (const Fault fault = Checkpoint(Operation::kRename)) {
      Fail(FileError::Kind::kOther, target_, "No se puede reemplazar el archivo", FaultCode(fault));
    }
    if (::rename(temporary_.c_str(), target_.c_str()) < 0) {
      Fail(FileError::Kind::kOther, target_, "No se puede reemplazar el archivo", errno);
    }
#endif
  } catch (...) {
    Abandon();
    throw;
  }
  committed_ = true;
  if (flush == Flush::kNow) FlushDirectory(target_.parent_path());
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes, Flush flush) {
  AtomicFileWriter writer(target);
  writer.Write(bytes);
  writer.Commit(flush);
}

void FlushFile(const fs::path& file) {
#ifdef _WIN32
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
#else
  const int fd = OpenRetrying(file, O_RDONLY);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), file, "No se puede guardar el archivo", code);
  }
  try {
    SyncFile(fd, file);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
#endif
}

void Rename(const fs::path& from, const fs::path& to) {
  if (const Fault fault = Checkpoint(Operation::kRename)) {
    Fail(FileError::Kind::kOther, from, "No se puede mover", FaultCode(fault));
  }
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    throw FileError(error == std::errc::no_such_file_or_directory ? FileError::Kind::kNotFound
                                                                  : FileError::Kind::kOther,
                    from,
                    "No se puede mover " + Quoted(from) + " a " + Quoted(to) + ": " +
                        SystemMessage(error.value()));
  }
}

void RemoveFile(const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kRemove)) {
    Fail(FileError::Kind::kOther, file, "No se puede borrar el archivo", FaultCode(fault));
  }
  std::error_code error;
  fs::remove(file, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    Fail(FileError::Kind::kOther, file, "No se puede borrar el archivo", error.value());
  }
}

#ifdef THA_FAULT_INJECTION
namespace faults {

void Arm(Kind kind, unsigned operation) { State() = FaultState{kind, operation, 0}; }
void Disarm() { State() = FaultState{}; }
unsigned Operations() { return State().count; }

}  // namespace faults
#endif

// ---- DirectoryLock ----

std::optional<DirectoryLock> DirectoryLock::TryAcquire(const fs::path& directory,
                                                       std::string_view lock_file_name) {
  const fs::path file = directory / fs::path(std::u8string(lock_file_name.begin(),
                                                           lock_file_name.end()));
#ifdef _WIN32
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return std::nullopt;
    Fail(KindOf(code), file, "No se puede crear el archivo de bloqueo", code);
  }
  CloseHandle(handle);
#else
  const int fd = OpenRetrying(file, O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), file, "No se puede crear el archivo de bloqueo", code);
  }
  ::close(fd);
#endif
  DirectoryLock lock;
  try {
    lock.file_ = LockedFile::Open(file, LockMode::kExclusive);
  } catch (const FileError& error) {
    if (error.kind() == FileError::Kind::kInUse) return std::nullopt;
    throw;
  }
  return lock;
}

}  // namespace tha::files
