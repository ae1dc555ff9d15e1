/*
 * Wraps the Windows and POSIX file calls behind one set of operations and turns each failed system
 * call it reports into a FileError holding a kind, the path and a Spanish message. LockedFile
 * keeps one open handle or descriptor whose lock lasts as long as it stays open, and DirectoryLock
 * builds on it by locking a named file exclusively. AtomicFileWriter creates a temporary file
 * beside the target, takes writes in sequence and replaces the target only in Commit; without a
 * Commit the temporary is removed. The handle or descriptor is the state the methods share, and an
 * empty value (nullptr or -1) marks it as already released.
 */
#include "formats/file_system.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tha::files {

namespace fs = std::filesystem;

// The bytes are UTF-8 on both systems, so a message shows the same path whatever the Windows code
// page is.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

FileError::FileError(Kind kind, fs::path file, const std::string& what)
    : std::runtime_error(what), kind_(kind), file_(std::move(file)) {}

namespace {

std::string Quoted(const fs::path& file) { return "'" + PathText(file) + "'"; }

// Reads go through a small buffer into a string reserved to the file's size: the string's memory
// is then written once, instead of being cleared first and filled after.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

#ifdef _WIN32

std::string SystemMessage(DWORD code) {
  return std::system_category().message(static_cast<int>(code));
}

// The error code is a parameter rather than read here, so a caller can save it before a clean-up
// call such as CloseHandle overwrites it.
[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       DWORD code) {
  throw FileError(kind, file, action + " " + Quoted(file) + ": " + SystemMessage(code));
}

// A sharing or lock violation means another open handle is in the way, which is how a held lock
// shows itself on Windows. Access denied falls under kOther.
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

void WriteAll(HANDLE handle, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    // The position travels with each request instead of coming from the file pointer. It is split
    // into two 32-bit halves: offset 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // WriteFile counts in 32 bits, so large writes go in pieces of at most 1 GiB; casting a
    // remainder of exactly 4 GiB directly would give 0.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    // A write that succeeds with zero bytes counts as a failure, because the loop would otherwise
    // never advance.
    if (!WriteFile(handle, bytes.data(), chunk, &written, &at) || written == 0) {
      Fail(FileError::Kind::kOther, file, "No se puede escribir el archivo", GetLastError());
    }
    bytes.remove_prefix(written);
    offset += written;
  }
}

#else

std::string SystemMessage(int code) { return std::generic_category().message(code); }

[[noreturn]] void Fail(FileError::Kind kind, const fs::path& file, const std::string& action,
                       int code) {
  throw FileError(kind, file, action + " " + Quoted(file) + ": " + SystemMessage(code));
}

// No errno maps to kInUse here: opening does not take the lock on POSIX, so LockedFile::Open
// raises that kind itself after trying the lock.
FileError::Kind KindOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileError::Kind::kNotFound;
    default:
      return FileError::Kind::kOther;
  }
}

// Returns -1 with errno set on failure, after repeating calls that a signal interrupted. O_CLOEXEC
// keeps the descriptor out of programs started by this process, where a copy would keep the lock
// alive. The mode matters only together with O_CREAT.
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
  // The zeroed structure leaves l_pid at 0, which open-file-description locks require. Start 0
  // with length 0 covers the whole file, including bytes appended later.
  struct flock lock {};
  // A write lock needs a descriptor open for writing and a read lock one open for reading, which
  // is why LockedFile::Open falls back to read-only in shared mode alone.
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

// Tells "someone else holds it" from a real failure. POSIX lets fcntl answer with either EAGAIN or
// EACCES, and flock answers EWOULDBLOCK, which may equal EAGAIN.
bool LockRefused(int code) { return code == EAGAIN || code == EACCES || code == EWOULDBLOCK; }

// pwrite may accept fewer bytes than asked, so the view and the offset advance by what was
// written: 100 bytes at offset 50 with 60 accepted continue with 40 bytes at offset 110.
void WriteAll(int fd, std::uint64_t offset, std::string_view bytes, const fs::path& file) {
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

void SyncFile(int fd, const fs::path& file) {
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

// The source is left with the empty handle value, so its destructor closes nothing and the lock
// has a single owner.
LockedFile::LockedFile(LockedFile&& other) noexcept
    : path_(std::move(other.path_)), mode_(other.mode_), writable_(other.writable_) {
#ifdef _WIN32
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
}

// The file held so far is closed first, which releases its lock. The self-check keeps an object
// assigned to itself from closing its own file.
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
  // On Windows the share mode is the lock. Sharing nothing makes the open fail while any other
  // handle has read or write access, and blocks such opens afterwards; shared mode lets other
  // readers and writers in but still keeps an exclusive opener out.
  const DWORD share = mode == LockMode::kExclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  LockedFile opened;
  opened.path_ = file;
  opened.mode_ = mode;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD code = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  // A file that may not be written can still be opened for reading in shared mode, and writable_
  // is then not set. Exclusive mode has no such fallback and fails.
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
  // Stored only after success, so INVALID_HANDLE_VALUE never reaches Close, which tests for
  // nullptr alone.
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

// Returns fewer bytes than asked when the file ends first, without an error: 50 bytes from offset
// 100 of a 120-byte file give 20, and an offset past the end gives an empty string.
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
      // The end of the file can arrive as this error or as a successful read of zero bytes; both
      // end the loop.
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
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts at the file pointer, so the pointer has to be moved first. The move does not
  // disturb ReadAt or WriteAt, which carry their own offsets.
  if (!SetFilePointerEx(AsHandle(handle_), position, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(AsHandle(handle_))) {
    Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", GetLastError());
  }
}

void LockedFile::Flush() {
  if (!FlushFileBuffers(AsHandle(handle_))) {
    Fail(FileError::Kind::kOther, path_, "No se puede guardar el archivo", GetLastError());
  }
}

// May be called repeatedly; clearing the handle keeps the destructor from closing it a second
// time.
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
  // Missing permission and a read-only file system both lead to the read-only attempt, again for
  // shared mode alone.
  if (fd < 0 && (code == EACCES || code == EROFS) && mode == LockMode::kShared) {
    fd = OpenRetrying(file, O_RDONLY);
    code = fd < 0 ? errno : 0;
  } else {
    opened.writable_ = fd >= 0;
  }
  if (fd < 0) {
    Fail(KindOf(code), file, "No se puede abrir el archivo", code);
  }
  // The object takes the descriptor before the checks below, so any exception from here on closes
  // it through the destructor.
  opened.fd_ = fd;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    Fail(FileError::Kind::kOther, file, "No se puede abrir el archivo", EISDIR);
  }
  // Opening and locking are two steps here, unlike on Windows, and the file is handed out only
  // once the lock is held.
  if (!TryLock(fd, mode)) {
    // Saved at once, since building the message could change errno.
    const int lock_code = errno;
    if (LockRefused(lock_code)) {
      // DirectoryLock::TryAcquire relies on this kind to tell a held lock from other failures.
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

// Follows the same rule as the Windows version: a short result means the file ended. pread leaves
// the descriptor's own position alone.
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

// Needs no seek beforehand; a size beyond the current end lengthens the file with zero bytes.
void LockedFile::Truncate(std::uint64_t size) {
  int result;
  do {
    result = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (result < 0 && errno == EINTR);
  if (result < 0) Fail(FileError::Kind::kOther, path_, "No se puede escribir el archivo", errno);
}

void LockedFile::Flush() { SyncFile(fd_, path_); }

void LockedFile::Close() noexcept {
  // Descriptor 0 is valid, so negative values stand for "no file".
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor of the description releases its lock
  fd_ = -1;
}

#endif

// The size is taken once before reading: bytes appended meanwhile are left out, and a file that
// shrinks gives a shorter string.
std::string LockedFile::ReadAll() const { return ReadAt(0, static_cast<std::size_t>(Size())); }

// ---- Whole files ----

std::string ReadWholeFile(const fs::path& file) {
#ifdef _WIN32
  // Takes no lock and lets others read and write meanwhile. While a LockedFile holds the file
  // exclusively this open fails, and KindOf reports it as kInUse.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), file, "No se puede leer el archivo", code);
  }
  LARGE_INTEGER size{};
  std::string bytes;
  // The size only reserves memory; the loop reads until the end, so a file that grows or whose
  // size cannot be obtained is still read through.
  if (GetFileSizeEx(handle, &size)) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[kReadChunk];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &read, nullptr)) {
      // Saved before CloseHandle, which may replace the last error.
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
  // The locks taken by TryLock are advisory, so this plain read goes ahead even while a LockedFile
  // holds the file exclusively.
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
#ifdef _WIN32
  (void)directory;
#else
  // A bare file name such as "PROFT.DBF" has an empty parent path, which stands for the current
  // directory. Flushing the directory makes the renamed entry itself durable, not just the file's
  // content.
  const int fd = OpenRetrying(directory.empty() ? fs::path(".") : directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) Fail(FileError::Kind::kOther, directory, "No se puede abrir el directorio", errno);
  int result;
  do {
    result = ::fsync(fd);
  } while (result < 0 && errno == EINTR);
  // Kept before close can change errno; it has a meaning only when result is negative.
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

// Shared by all writers in the process and atomic, so writers on different threads draw different
// numbers.
std::atomic<unsigned> temporary_counter{0};

// Stays in the target's directory because a rename replaces a file in one step only within a
// single file system. For "PROFT.DBF", process 1234, counter 7 and attempt 0 the name is
// "PROFT.DBF.1234-7.tmp". The counter moves on with each call, so attempt 1 then uses 8 + 1 = 9.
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

// Leaves the target untouched. The temporary is created only if its name is free, so an existing
// file is never opened or overwritten; a taken name leads to another attempt, up to 100, and any
// other error stops at once. Errors name the target, the path the caller knows.
AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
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

// Closes before removing, because Windows does not delete a file held by a handle opened without
// sharing. It can run twice, after a failed write and again from the destructor: the second run
// finds no handle, and a missing file is no error to remove. The error_code overload keeps remove
// from throwing on a file system error.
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

// Appends after the previous write. On failure the temporary is closed and removed before the
// exception leaves, so the writer cannot be used further and the target keeps its old content.
void AtomicFileWriter::Write(std::string_view bytes) {
  try {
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
  } catch (...) {
    Abandon();
    throw;
  }
}

// The order matters: flush the data, close, then rename. The target's name thus moves to the new
// content only after that content has reached the disk, if Flush::kNow asks for it; otherwise the
// flush is skipped. A failure up to the rename removes the temporary and keeps the old target.
// Calling it again after success does nothing.
void AtomicFileWriter::Commit(Flush flush) {
  if (committed_) return;
  try {
#ifdef _WIN32
    if (flush == Flush::kNow && !FlushFileBuffers(AsHandle(handle_))) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", GetLastError());
    }
    // The handle was opened without sharing, so the move would fail while it stayed open.
    CloseHandle(AsHandle(handle_));
    handle_ = nullptr;
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = GetLastError();
      Fail(KindOf(code), target_, "No se puede reemplazar el archivo", code);
    }
#else
    if (flush == Flush::kNow) SyncFile(fd_, target_);
    // The member is cleared before close, so that Abandon does not close the same descriptor
    // number again if close reports an error.
    const int fd = std::exchange(fd_, -1);
    // close can deliver a delayed write error, so its result is checked before the old file is
    // replaced. An interrupted close is accepted and not repeated, as Linux has already released
    // the descriptor.
    if (::close(fd) < 0 && errno != EINTR) {
      Fail(FileError::Kind::kOther, target_, "No se puede guardar el archivo", errno);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) < 0) {
      Fail(FileError::Kind::kOther, target_, "No se puede reemplazar el archivo", errno);
    }
#endif
  } catch (...) {
    Abandon();
    throw;
  }
  // Set before the directory flush: if that flush throws, the target has already been replaced and
  // there is no temporary left to abandon.
  committed_ = true;
  if (flush == Flush::kNow) FlushDirectory(target_.parent_path());
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes, Flush flush) {
  AtomicFileWriter writer(target);
  writer.Write(bytes);
  writer.Commit(flush);
}

// Flushes a file that was written and closed earlier, through a new handle. FlushFileBuffers
// requires write access, whereas fsync accepts a read-only descriptor, so the two branches open
// the file differently.
void FlushFile(const fs::path& file) {
#ifdef _WIN32
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    Fail(KindOf(code), file, "No se puede guardar el archivo", code);
  }
  const bool flushed = FlushFileBuffers(handle);
  // Read before CloseHandle can change it, and used only when the flush failed.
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

// ---- DirectoryLock ----

std::optional<DirectoryLock> DirectoryLock::TryAcquire(const fs::path& directory,
                                                       std::string_view lock_file_name) {
  // The name's bytes are taken as UTF-8; building the path from a plain string would make Windows
  // read them in its current code page.
  const fs::path file = directory / fs::path(std::u8string(lock_file_name.begin(),
                                                           lock_file_name.end()));
#ifdef _WIN32
  // This first open only makes sure the file exists, since LockedFile::Open does not create one. A
  // sharing violation already shows that another holder has it locked, hence the empty result.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return std::nullopt;
    Fail(KindOf(code), file, "No se puede crear el archivo de bloqueo", code);
  }
  // Must be closed before the exclusive open below, which this process's own handle would
  // otherwise block.
  CloseHandle(handle);
#else
  // Without O_EXCL or O_TRUNC an existing lock file is accepted with its content unchanged.
  const int fd = OpenRetrying(file, O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    const int code = errno;
    Fail(KindOf(code), file, "No se puede crear el archivo de bloqueo", code);
  }
  ::close(fd);
#endif
  DirectoryLock lock;
  try {
    // The lock is decided here: several callers may get through the creation step, but only one
    // obtains the exclusive open.
    lock.file_ = LockedFile::Open(file, LockMode::kExclusive);
  } catch (const FileError& error) {
    // An empty result means only that the lock is held elsewhere; a missing directory or denied
    // access is thrown as a FileError.
    if (error.kind() == FileError::Kind::kInUse) return std::nullopt;
    throw;
  }
  return lock;
}

}  // namespace tha::files
