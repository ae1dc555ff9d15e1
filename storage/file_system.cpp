// What the file door does the same way on every system; the rest is in file_system_posix.cpp and
// file_system_windows.cpp.
#include "storage/file_system.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

#include "storage/file_system_internal.h"
#include "text/ascii.h"

namespace tha::files {

namespace fs = std::filesystem;
using internal::Checkpoint;
using internal::FailFault;
using internal::Fault;
using internal::Operation;

// The char8_t string makes the path constructor read the bytes as UTF-8, whatever the system's
// narrow encoding is.
fs::path PathFromUtf8(std::string_view utf8) {
  fs::path path(std::u8string(utf8.begin(), utf8.end()));
  // Nothing changes where '/' is the only separator.
  path.make_preferred();
  return path;
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string QuotedPath(const fs::path& path) { return QuotedPath(PathText(path)); }

std::string QuotedPath(std::string_view path_text) { return "'" + std::string(path_text) + "'"; }

FileError::FileError(Kind kind, fs::path file, const std::string& what)
    : std::runtime_error(what), kind_(kind), file_(std::move(file)) {}

namespace internal {

// A kill at a write comes back to the caller, who must test fault.kill before FailFault, since
// that only throws.
Fault Checkpoint(Operation operation) {
  const Fault fault = fault_hook::Before(operation);
  if (fault.kill && operation != Operation::kWrite) Die();
  return fault;
}

void FailFault(const fs::path& file, const std::string& action, const Fault& fault) {
  throw FileError(FileError::Kind::kOther, file,
                  action + " " + QuotedPath(file) + ": " +
                      (fault.disk_full ? "no queda espacio en el disco"
                                       : "error de entrada/salida del disco"));
}

bool IsTemporaryOf(const std::string& name, const std::string& target) {
  // The 5 is the dot after the target's name plus ".tmp". Asking for more than that leaves at
  // least one character between them and keeps the index and the subtraction below in range.
  if (name.size() <= target.size() + 5 || name.compare(0, target.size(), target) != 0 ||
      name[target.size()] != '.' || !name.ends_with(".tmp")) {
    return false;
  }
  // For the target "SOLUC.DBF" (9 characters) and the name "SOLUC.DBF.812-0.tmp" (19), this takes
  // 19 - 9 - 5 = 5 characters from position 10: "812-0".
  const std::string_view middle =
      std::string_view(name).substr(target.size() + 1, name.size() - target.size() - 5);
  const std::size_t dash = middle.find('-');
  // all_of is true for an empty range, so the empty test is what refuses "-0" or "812-". A second
  // dash falls into the last part and fails as a non-digit.
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
  };
  return dash != std::string_view::npos && digits(middle.substr(0, dash)) &&
         digits(middle.substr(dash + 1));
}

}  // namespace internal

// ---- LockedFile ----

LockedFile::~LockedFile() { Close(); }

// The source is left with kNoHandle, so its destructor does not close the file that now belongs to
// this object.
LockedFile::LockedFile(LockedFile&& other) noexcept
    : path_(std::move(other.path_)),
      mode_(other.mode_),
      writable_(other.writable_),
      handle_(std::exchange(other.handle_, kNoHandle)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    // The file held so far goes first: once handle_ is overwritten, nothing could release its
    // lock. The self-assignment test keeps this from closing the very file being moved.
    Close();
    path_ = std::move(other.path_);
    mode_ = other.mode_;
    writable_ = other.writable_;
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

// The size is asked once, before the read, so bytes that are appended in between are not included.
std::string LockedFile::ReadAll() const { return ReadAt(0, static_cast<std::size_t>(Size())); }

// ---- AtomicFileWriter ----

namespace {

// Shared by all writers of the process and atomic, so that writers in several threads draw
// different numbers. The process id in the name separates programs.
std::atomic<unsigned> temporary_counter{0};

// The name must keep the form IsTemporaryOf accepts, or abandoned files would never be found. It
// lies in the target's own folder so that the final rename stays within one file system. The
// counter moves at each try as well as the attempt: starting from 7, the tries use 7, 9 and 11.
fs::path TemporaryBeside(const fs::path& target, unsigned attempt) {
  fs::path name = target.filename();
  name += "." + std::to_string(internal::ProcessId()) + "-" +
          std::to_string(temporary_counter++ + attempt) + ".tmp";
  return target.parent_path() / name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
  // Asked once before the loop, so a create counts as one operation however many names are tried.
  // A fault thrown here leaves no temporary file behind.
  if (const Fault fault = Checkpoint(Operation::kCreate)) {
    FailFault(target_, "No se puede escribir el archivo", fault);
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary_ = TemporaryBeside(target_, attempt);
    // False means the name is taken, for instance by a file left from a killed process that had
    // the same id; the next try uses another number.
    if (CreateTemporary()) return;
  }
  throw FileError(FileError::Kind::kOther, target_,
                  "No se puede escribir el archivo " + QuotedPath(target_) +
                      ": no se puede crear un archivo temporal junto a él");
}

AtomicFileWriter::~AtomicFileWriter() {
  // After a failed Write this is the second call of Abandon, which therefore has to bear being
  // repeated.
  if (!committed_) Abandon();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  try {
    if (const Fault fault = Checkpoint(Operation::kWrite)) {
      // Half of the bytes, rounded down: 5 bytes write 2. Die then leaves this torn temporary file
      // on the disk, while FailFault throws into the catch below, which abandons it.
      WriteRaw(bytes.substr(0, bytes.size() / 2));
      if (fault.kill) internal::Die();
      FailFault(target_, "No se puede escribir el archivo", fault);
    }
    WriteRaw(bytes);
  } catch (...) {
    // A writer whose write failed is finished: its temporary file is given up at once, and the
    // caller gets the original error.
    Abandon();
    throw;
  }
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes, Flush flush) {
  AtomicFileWriter writer(target);
  writer.Write(bytes);
  writer.Commit(flush);
}

std::size_t RemoveAbandonedTemporaries(const fs::path& target) {
  const std::string name = PathText(target.filename());
  // A path that ends in a separator has no file name, so there is no target whose temporaries
  // could be matched.
  if (name.empty()) return 0;
  // A bare file name has an empty parent path, which cannot be listed; "." stands for the current
  // directory.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::size_t removed = 0;
  std::error_code error;
  // A folder that is missing or cannot be listed ends the loop without an exception, and the count
  // so far is returned. Only RemoveIfAbandoned's FileError reaches the caller.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // The name is tested first, so that RemoveIfAbandoned is never tried on a file that is not a
    // temporary of this target.
    if (internal::IsTemporaryOf(PathText(it->path().filename()), name) &&
        internal::RemoveIfAbandoned(it->path())) {
      ++removed;
    }
  }
  return removed;
}

// ---- Names ----

void Rename(const fs::path& from, const fs::path& to) {
  if (const Fault fault = Checkpoint(Operation::kRename)) {
    FailFault(from, "No se puede mover", fault);
  }
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    // The system reports the same error for a missing source and for a missing destination folder,
    // so kNotFound can mean either.
    throw FileError(error == std::errc::no_such_file_or_directory ? FileError::Kind::kNotFound
                                                                  : FileError::Kind::kOther,
                    from,
                    "No se puede mover " + QuotedPath(from) + " a " + QuotedPath(to) + ": " +
                        internal::SystemText(error, to));
  }
}

void RemoveFile(const fs::path& file) {
  if (const Fault fault = Checkpoint(Operation::kRemove)) {
    FailFault(file, "No se puede borrar el archivo", fault);
  }
  std::error_code error;
  fs::remove(file, error);
  // A file that is already gone counts as removed, so callers need not look first.
  if (error && error != std::errc::no_such_file_or_directory) {
    throw FileError(FileError::Kind::kOther, file,
                    "No se puede borrar el archivo " + QuotedPath(file) + ": " +
                        internal::SystemText(error, file));
  }
}

void CreateFolders(const fs::path& folder) {
  std::error_code error;
  // A folder that is there already returns before the Checkpoint and is not counted as an
  // operation. Otherwise one Checkpoint covers all the levels that are made.
  if (fs::is_directory(folder, error)) return;
  if (const Fault fault = Checkpoint(Operation::kCreate)) {
    FailFault(folder, "No se puede crear la carpeta", fault);
  }
  const std::string action = "No se puede crear la carpeta " + QuotedPath(folder) + ": ";
  // symlink_status looks at the entry itself, so a link that leads nowhere also counts as a name
  // already taken.
  if (fs::exists(fs::symlink_status(folder, error))) {
    throw FileError(FileError::Kind::kOther, folder,
                    action + "ya existe un archivo con ese nombre");
  }
  fs::create_directories(folder, error);
  if (error) {
    throw FileError(error == std::errc::no_such_file_or_directory ? FileError::Kind::kNotFound
                                                                  : FileError::Kind::kOther,
                    folder, action + internal::SystemText(error, folder));
  }
}

// ---- Looking up by name ----

std::optional<fs::path> FindFileIgnoringCase(const fs::path& directory,
                                             std::string_view file_name) {
  // Always from the directory's listing, never by opening the name as given: on a file system
  // that ignores case the given spelling would always "exist", and the table's name in messages
  // and in the replacement must be the one on disk.
  std::error_code error;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& candidate = it->path();
    const std::string candidate_name = PathText(candidate.filename());
    if (!EqualIgnoringAsciiCase(candidate_name, file_name)) continue;
    // A separate error code: an entry whose type cannot be read is skipped, whereas an error in
    // `error` would end the whole search.
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    // Several spellings in one directory: the exact one, else the first by name, so that the
    // choice is stable.
    if (candidate_name == file_name) return candidate;
    // The smallest name wins whatever order the listing has: asked for "PROFT.DBF", "Proft.dbf" is
    // chosen before "proft.dbf", since capitals sort first.
    if (!found || candidate.filename() < found->filename()) found = candidate;
  }
  return found;
}

// Unlike FindFileIgnoringCase, this keeps folders and other entries too, in the listing's order. A
// directory that cannot be listed gives an empty result.
std::vector<fs::path> SpellingsOf(const fs::path& directory, std::string_view name) {
  std::vector<fs::path> spellings;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (EqualIgnoringAsciiCase(PathText(it->path().filename()), name)) {
      spellings.push_back(it->path());
    }
  }
  return spellings;
}

// ---- DirectoryLock ----

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : directory_(std::move(other.directory_)),
      lock_file_(std::move(other.lock_file_)),
      handle_(std::exchange(other.handle_, kNoHandle)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    // Lets go of the lock held so far while its handle and lock file path are still known; the
    // lines below overwrite both.
    Release();
    directory_ = std::move(other.directory_);
    lock_file_ = std::move(other.lock_file_);
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

// The name is fixed because instances exclude each other only if they all work out the same file
// for a directory.
fs::path DirectoryLock::LockFileOf(const fs::path& directory) {
  return directory / ".horadex-aulexa-lock";
}

}  // namespace tha::files
