// The program's one door to the operating system's files: opening with a real lock, reading,
// writing in place with a flush to the disk, safe replacement of a whole file, and a lock that
// keeps a second instance out of a directory. Everything else uses std::filesystem. Each system
// implements it in a file of its own (file_system_posix.cpp, file_system_windows.cpp); what they
// share is in file_system.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tha::files {

// What the system gives for an open file or lock: a descriptor on POSIX systems, a HANDLE on
// Windows; kNoHandle when there is none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// The program's one conversion of a path from UTF-8 text and back (the command line's and the
// desktop's paths, the names in the journal and the backups, every message that names a file).
// A path from text has the system's separators: on Windows a '/' becomes '\', so that messages
// that name the path or a file inside it show one kind.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// A path between apostrophes, as every message that names a file or a folder shows it. The text
// forms quote a path already as PathText gives it, or a file's name a caller was given as text.
std::string QuotedPath(const std::filesystem::path& path);
std::string QuotedPath(std::string_view path_text);
inline std::string QuotedPath(const std::string& path_text) {
  return QuotedPath(std::string_view(path_text));
}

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

  bool IsOpen() const { return handle_ != kNoHandle; }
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
  NativeHandle handle_ = kNoHandle;
};

// The whole file, read without a lock. Throws FileError naming the file. `spare` bytes of room are
// kept after the file's for a caller that grows the text where it lies.
std::string ReadWholeFile(const std::filesystem::path& file, std::size_t spare = 0);

// When the file's data was last written, in the finest steps the system keeps (nanoseconds, or
// Windows's tenths of a microsecond; std::filesystem on Windows keeps only seconds): only for
// comparing files with each other. Empty when the file cannot be examined.
std::optional<std::int64_t> LastWriteStamp(const std::filesystem::path& file);

// When a write reaches the disk: at once, or later, by FlushFile and FlushDirectory, together
// with other files that are moved into place as one set.
enum class Flush { kNow, kLater };

// Writes a file's data through to the disk.
void FlushFile(const std::filesystem::path& file);

// Writes a new version of a file safely: the bytes go to a temporary file beside the target;
// Commit flushes it to the disk, renames it over the target and flushes the directory (with
// Flush::kLater, only renames it). Until Commit succeeds the target is untouched; a writer
// destroyed without Commit removes its temporary file. While the writer lives its temporary file
// is held, so that RemoveAbandonedTemporaries leaves it alone. Failures throw FileError naming the
// target.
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
  // Creates temporary_ and holds it; false when a file of that name is there already.
  bool CreateTemporary();
  void Abandon() noexcept;
  void WriteRaw(std::string_view bytes);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
  NativeHandle handle_ = kNoHandle;
};

// Replaces (or creates) `target` with `bytes` through an AtomicFileWriter.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         Flush flush = Flush::kNow);

// Removes the temporary files that writers of `target` left when their process died before Commit
// or destruction; those of writers still at work stay. Returns how many went. Throws FileError
// when one that is abandoned cannot be removed.
std::size_t RemoveAbandonedTemporaries(const std::filesystem::path& target);

// Flushes a directory's entries (a rename or a new file) to the disk; nothing on Windows.
void FlushDirectory(const std::filesystem::path& directory);

// Renames a file or folder within one file system, replacing a file of the new name. Throws
// FileError naming `from`.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file where it exists. Throws FileError naming it when it exists and stays.
void RemoveFile(const std::filesystem::path& file);

// Makes a folder, and the folders above it, where they are missing. Throws FileError naming it.
void CreateFolders(const std::filesystem::path& folder);

// The file in `directory` whose name equals `file_name` whatever its ASCII letter case, or
// nothing: "PROFT.DBF" finds "proft.dbf". Where several spellings are there, the exact one, else
// the first by name.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& directory,
                                                          std::string_view file_name);

// Every entry in `directory`, file or not, named `name` in some ASCII letter case.
std::vector<std::filesystem::path> SpellingsOf(const std::filesystem::path& directory,
                                               std::string_view name);

// A lock on a directory, held while the object lives; it keeps a second instance of the program
// out of the same working directory. The lock belongs to the directory itself and nothing is
// written for it: the directory stays as it was. It belongs to this acquisition, not to the
// process, so a second acquisition in the same process is refused as another program's is; and
// the system drops it with the process, however that ends, so a killed holder blocks nobody.
class DirectoryLock {
 public:
  // Locks the directory without waiting. Nothing when another holder (in this process or
  // another) has it; throws FileError when the directory is missing or cannot be locked.
  static std::optional<DirectoryLock> TryAcquire(const std::filesystem::path& directory);

  // The file through which the directory is locked where its file system cannot lock a directory
  // (NFS), or where other computers may share it (a network drive on Windows): made by the holder
  // and removed when it lets go. A holder that was killed (on Windows, a computer that went down)
  // leaves it, and the next one takes it over.
  static std::filesystem::path LockFileOf(const std::filesystem::path& directory);

  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }

 private:
  DirectoryLock() = default;
  void Release() noexcept;

  std::filesystem::path directory_;
  std::filesystem::path lock_file_;  // empty when the directory itself is locked
  NativeHandle handle_ = kNoHandle;
};

}  // namespace tha::files
