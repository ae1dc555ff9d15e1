// The file door on POSIX systems (Linux first): descriptors, open-file-description locks for the
// tables, flock() for the temporaries of AtomicFileWriter and for the directory lock.
#include "storage/file_system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "storage/fault_hook.h"
#include "storage/file_system_internal.h"
#include "storage/memory.h"

namespace tha::files {

namespace fs = std::filesystem;
using internal::Checkpoint;
using internal::FailFault;
using internal::Fault;
using internal::kReadChunk;
using internal::Operation;

namespace {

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

[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       int code) {
  throw FileError(kind, file, action + " " + QuotedPath(file) + ": " + SystemMessage(code));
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

// flock() without waiting, for the temporaries and the directory lock: it belongs to the open file
// description, so a second open conflicts even in the same process, and it goes with the process.
bool TryFlock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  return result == 0;
}

bool LockRefused(int code) { return code == EAGAIN || code == EACCES || code == EWOULDBLOCK; }

// Whether `file` still names the file open as `fd` (another run may have removed it meanwhile).
bool StillNamed(int fd, const fs::path& file) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int AsFd(NativeHandle handle) { return static_cast<int>(handle); }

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
    if (fault.kill) internal::Die();
    FailFault(file, "No se puede escribir el archivo", fault);
  }
  WriteRaw(fd, offset, bytes, file);
}

void SyncFile(int fd, const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kFlush)) {
    FailFault(file, "No se puede guardar el archivo", fault);
  }
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  if (result < 0) Fail(FileError::Kind::kOther, file, "No se puede guardar el archivo", errno);
}

}  // namespace

namespace internal {

std::string SystemText(const std::error_code& error, const fs::path&) {
  return SystemMessage(error.value());
}

[[noreturn]] void Die() {
  std::raise(SIGKILL);
  std::abort();
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

bool RemoveIfAbandoned(const fs::path& temporary) {
  const int fd = OpenRetrying(temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;  // gone already, or not a file we may look at
  struct stat info {};
  // The lock is free once the writer's process has ended; a writer at work still holds it.
  const bool abandoned = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && TryFlock(fd) &&
                         StillNamed(fd, temporary);
  try {
    if (abandoned) RemoveFile(temporary);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return abandoned;
}

}  // namespace internal

// ---- LockedFile ----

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
  opened.handle_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    Fail(FileError::Kind::kOther, file, "No se puede abrir el archivo", EISDIR);
  }
  if (!TryLock(fd, mode)) {
    const int lock_code = errno;
    if (LockRefused(lock_code)) {
      throw FileError(FileError::Kind::kInUse, file,
                      "El archivo " + QuotedPath(file) + " está en uso");
    }
    Fail(FileError::Kind::kOther, file, "No se puede bloquear el archivo", lock_code);
  }
  return opened;
}

std::uint64_t LockedFile::Size() const {
  struct stat info {};
  if (::fstat(AsFd(handle_), &info) < 0) {
    Fail(FileError::Kind::kOther, path_, "No se puede leer el archivo", errno);
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::string LockedFile::ReadAt(std::uint64_t offset, std::size_t count) const {
  std::string bytes;
  bytes.reserve(count);
  // Only what the file can fill: a count may come from a damaged header.
  const std::uint64_t size = Size();
  if (offset < size) memory::Prefault(bytes.data(), std::min<std::uint64_t>(count, size - offset));
  char buffer[kReadChunk];
  while (bytes.size() < count) {
    const ssize_t read = ::pread(AsFd(handle_), buffer,
                                 std::min(sizeof buffer, count - bytes.size()),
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
  WriteAll(AsFd(handle_), offset, bytes, path_);
}

void LockedFile::Truncate(std::uint64_t size) {
  if (const Fault fault = Checkpoint(Operation::kTruncate)) {
    FailFault(path_, "No se puede escribir el archivo", fault);
  }
  int result;
  do {
    result = ::ftruncate(AsFd(handle_), static_cast<off_t>(size));
  } while (result < 0 && errno == EINTR);
  if (result < 0) Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", errno);
}

void LockedFile::Flush() { SyncFile(AsFd(handle_), path_); }

void LockedFile::Close() noexcept {
  if (handle_ == kNoHandle) return;
  ::close(AsFd(handle_));  // closing the last descriptor of the description releases its lock
  handle_ = kNoHandle;
}

// ---- Whole files ----

std::string ReadWholeFile(const fs::path& file, std::size_t spare) {
  const int fd = OpenRetrying(file, O_RDONLY);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), file, "No se puede leer el archivo", code);
  }
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size) + spare);
    memory::Prefault(bytes.data(), static_cast<std::size_t>(info.st_size));
  }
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
}

void FlushDirectory(const fs::path& directory) {
  if (const Fault fault = Checkpoint(Operation::kFlushDirectory)) {
    FailFault(directory, "No se puede guardar el directorio", fault);
  }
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
}

std::optional<std::int64_t> LastWriteStamp(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

void FlushFile(const fs::path& file) {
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
}

// ---- AtomicFileWriter ----

bool AtomicFileWriter::CreateTemporary() {
  const int fd = OpenRetrying(temporary_, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    const int code = errno;
    if (code == EEXIST) return false;
    Fail(KindOf(code), target_, "No se puede escribir el archivo", code);
  }
  // The lock tells RemoveAbandonedTemporaries that a writer is at work. One that took the file
  // for abandoned in the instant before the lock has removed it: then another name. (Where the
  // file system has no locks nobody removes it, and the writer goes on.)
  if ((!TryFlock(fd) && LockRefused(errno)) || !StillNamed(fd, temporary_)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void AtomicFileWriter::Abandon() noexcept {
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  if (handle_ != kNoHandle) ::close(AsFd(handle_));
  handle_ = kNoHandle;
}

void AtomicFileWriter::WriteRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(AsFd(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(FileError::Kind::kOther, target_, "No se puede escribir el archivo", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFileWriter::Commit(Flush flush) {
  if (committed_) return;
  try {
    if (flush == Flush::kNow) SyncFile(AsFd(handle_), target_);
    // The writing descriptor closes before the rename, so that a write-back that failed (which
    // some file systems report only at close) leaves the target untouched; a duplicate keeps the
    // temporary's lock until the rename is done.
    const int held = ::fcntl(AsFd(handle_), F_DUPFD_CLOEXEC, 0);
    if (held < 0) Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", errno);
    const int fd = AsFd(std::exchange(handle_, NativeHandle{held}));
    if (::close(fd) < 0 && errno != EINTR) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", errno);
    }
    if (const Fault fault = Checkpoint(Operation::kRename)) {
      FailFault(target_, "No se puede reemplazar el archivo", fault);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) < 0) {
      Fail(FileError::Kind::kOther, target_, "No se puede reemplazar el archivo", errno);
    }
    ::close(AsFd(std::exchange(handle_, kNoHandle)));
  } catch (...) {
    Abandon();
    throw;
  }
  committed_ = true;
  if (flush == Flush::kNow) FlushDirectory(target_.parent_path());
}

// ---- DirectoryLock ----

namespace {

// A file system that cannot lock a directory as a whole: NFS turns flock into a lock of the
// server's, which only a file open for writing can take.
bool DirectoryLockUnsupported(int code) {
  return code == EBADF || code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP ||
         code == EINVAL;
}

// Locks through `lock_file`: made if missing, then locked. A holder removes it before letting go,
// so a file locked here that no longer bears the name was let go of meanwhile, and the name is
// tried again. -1 when another holder has it.
int LockThroughFile(const fs::path& lock_file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenRetrying(lock_file, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
    if (fd < 0) {
      const int code = errno;
      Fail(KindOf(code), lock_file, "No se puede bloquear el directorio", code);
    }
    if (!TryLock(fd, LockMode::kExclusive)) {
      const int code = errno;
      ::close(fd);
      if (LockRefused(code)) return -1;
      Fail(FileError::Kind::kOther, lock_file, "No se puede bloquear el directorio", code);
    }
    if (StillNamed(fd, lock_file)) return fd;
    ::close(fd);
  }
  Fail(FileError::Kind::kOther, lock_file, "No se puede bloquear el directorio", EAGAIN);
}

}  // namespace

std::optional<DirectoryLock> DirectoryLock::TryAcquire(const fs::path& directory) {
  int fd = OpenRetrying(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), directory, "No se puede abrir el directorio", code);
  }
  DirectoryLock lock;
  lock.directory_ = directory;
  const bool unsupported = fault_hook::DirectoryLocksUnsupported();
  if (unsupported || !TryFlock(fd)) {
    const int code = unsupported ? EBADF : errno;
    ::close(fd);
    if (LockRefused(code)) return std::nullopt;
    if (!DirectoryLockUnsupported(code)) {
      Fail(FileError::Kind::kOther, directory, "No se puede bloquear el directorio", code);
    }
    lock.lock_file_ = LockFileOf(directory);
    fd = LockThroughFile(lock.lock_file_);
    if (fd < 0) return std::nullopt;
  }
  lock.handle_ = fd;
  return lock;
}

void DirectoryLock::Release() noexcept {
  if (handle_ == kNoHandle) return;
  // Removed while still locked: whoever opened it meanwhile finds it gone and tries again.
  if (!lock_file_.empty()) ::unlink(lock_file_.c_str());
  ::close(AsFd(handle_));  // the lock goes with the open file description
  handle_ = kNoHandle;
}

}  // namespace tha::files
