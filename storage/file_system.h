// The program's one door to the operating system's files: opening with a real lock, reading,
// writing in place with a flush to the disk, safe replacement of a whole file, and a lock that
// keeps a second instance out of a directory. Everything else uses std::filesystem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tha::files {

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

// A failure of a file operation; what() is UTF-8 and names the file.
class FileError : public std::runtime_error {
 public:
  enum class Kind {
    kNotFound,  // the file (or its directory) does not exist
    kInUse,     // another open holds a lock that forbids ours
    kOther,
  };
  FileError(Kind kind, std::filesystem::path file, const std::string& what);
  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  Kind kind_;
  std::filesystem::path file_;
};

enum class LockMode {
  kShared,     // others may open it shared too; nobody may hold it exclusively meanwhile
  kExclusive,  // nobody else may open it, in this process or another
};

// An existing file, open with a lock held until Close or destruction. The lock belongs to this
// open, not to the process, so two opens in one process conflict as two programs would (Linux:
// open-file-description locks; Windows: share modes).
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens for reading and writing and takes the lock without waiting. A shared open of a file
  // that may not be written falls back to reading only (Writable() is then false). Throws
  // FileError: kNotFound, kInUse when another open forbids the mode, kOther otherwise.
  static LockedFile Open(const std::filesystem::path& file, LockMode mode);

#ifdef _WIN32
  bool IsOpen() const { return handle_ != nullptr; }
#else
  bool IsOpen() const { return fd_ >= 0; }
#endif
  bool Writable() const { return writable_; }
  LockMode Mode() const { return mode_; }
  const std::filesystem::path& Path() const { return path_; }

  std::uint64_t Size() const;
  std::string ReadAll() const;
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  std::string ReadAt(std::uint64_t offset, std::size_t count) const;
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  void Truncate(std::uint64_t size);
  // Writes the file's data through to the disk.
  void Flush();

  // Releases the lock and the file. Safe to call twice.
  void Close() noexcept;

 private:
  std::filesystem::path path_;
  LockMode mode_ = LockMode::kShared;
  bool writable_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The whole file, read without a lock. Throws FileError naming the file.
std::string ReadWholeFile(const std::filesystem::path& file);

// When a write reaches the disk: at once, or later, by FlushFile and FlushDirectory, together
// with other files that are moved into place as one set.
enum class Flush { kNow, kLater };

// Writes a file's data through to the disk.
void FlushFile(const std::filesystem::path& file);

// Writes a new version of a file safely: the bytes go to a temporary file beside the target;
// Commit flushes it to the disk, renames it over the target and flushes the directory (with
// Flush::kLater, only renames it). Until Commit succeeds the target is untouched; a writer
// destroyed without Commit removes its temporary file. Failures throw FileError naming the target.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit(Flush flush = Flush::kNow);
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  void Abandon() noexcept;
  void WriteRaw(std::string_view bytes);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Replaces (or creates) `target` with `bytes` through an AtomicFileWriter.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         Flush flush = Flush::kNow);

// Flushes a directory's entries (a rename or a new file) to the disk; nothing on Windows.
void FlushDirectory(const std::filesystem::path& directory);

// Renames a file or folder within one file system, replacing a file of the new name. Throws
// FileError naming `from`.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file where it exists. Throws FileError naming it when it exists and stays.
void RemoveFile(const std::filesystem::path& file);

// A lock on a named lock file inside a directory, held while the object lives; it keeps a second
// instance of the program out of the same working directory.
class DirectoryLock {
 public:
  // Creates the lock file when needed and locks it without waiting. Nothing when another holder
  // (in this process or another) has it; throws FileError when the directory is missing or the
  // lock file cannot be made.
  static std::optional<DirectoryLock> TryAcquire(const std::filesystem::path& directory,
                                                 std::string_view lock_file_name);

  DirectoryLock(DirectoryLock&& other) noexcept = default;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept = default;
  const std::filesystem::path& Path() const { return file_.Path(); }

 private:
  DirectoryLock() = default;
  LockedFile file_;
};

#ifdef THA_FAULT_INJECTION
// Test builds only: the file operations above (create, write, truncate, flush, rename, remove)
// count themselves and can be made to fail, to show what a full disk, a failing disk or a power
// cut in the middle of a run leaves behind. A process armed through the environment variable
// THA_FAULT ("disk-full@N", "io-error@N", "kill@N", or "count" to print the number of operations
// to standard error at exit) behaves as if Arm had been called at its start.
namespace faults {

enum class Kind {
  kNone,
  kDiskFull,  // from the N-th operation on, whatever needs space fails (no space left)
  kIoError,   // the N-th operation fails with an input/output error
  kKill,      // the process dies at the N-th operation, halfway through a write
};

void Arm(Kind kind, unsigned operation);
void Disarm();
// Operations counted since the last Arm or Disarm.
unsigned Operations();

}  // namespace faults
#endif

}  // namespace tha::files
