// The working tables that an import or a restore replaces, kept outside the working directory
// (which holds only tables): under a root, by default in the user's own data folder, one folder
// per working directory and in it one folder per replacement, named by its date and time. A
// backup is written under a temporary name and renamed into place once its files are on the
// disk, so a folder with a backup's name is always whole. The last kKept of each working
// directory stay. Knows no table format: what the manifest says of the tables comes from the
// caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tha::backups {

inline constexpr std::size_t kKept = 10;

// %LOCALAPPDATA%\TransHoradexAulexa\copias on Windows; $XDG_STATE_HOME/transhoradexaulexa/copias
// elsewhere, ~/.local/state/transhoradexaulexa/copias when XDG_STATE_HOME is unset. Throws
// std::runtime_error when the system names no folder of the user's.
std::filesystem::path DefaultRoot();

// The folder under `root` that keeps one working directory's backups: the directory's own name
// and a short hash of its absolute path, so that two working directories never share one.
std::filesystem::path DirectoryFolder(const std::filesystem::path& root,
                                      const std::filesystem::path& working_directory);

// What a backup's manifest (copia.txt, UTF-8 text beside the files) says of it.
struct Manifest {
  std::uint64_t number = 0;       // 1 for a directory's first backup, then one more each time
  std::string date;               // "2026-12-13 08:15:02", local time
  std::string working_directory;  // absolute
  std::string imported_file;      // the exchange file whose import replaced the tables,
  std::string restored_backup;    // or the backup whose restore replaced them
  // Each table kept (its file name) and its rows; nothing where they could not be read.
  std::vector<std::pair<std::string, std::optional<std::size_t>>> rows;
};

struct Backup {
  // The folder's name, its date and time: "2026-12-13_08-15-02", and "-2" for a second backup in
  // the same second.
  std::string name;
  std::filesystem::path folder;
  Manifest manifest;

  std::filesystem::path ManifestFile() const;
  // The files kept, the manifest left out, sorted by name.
  std::vector<std::filesystem::path> Files() const;
};

// A working directory's complete backups, oldest first (by their number, which a clock set back
// does not disturb). None when there is no folder for it.
std::vector<Backup> List(const std::filesystem::path& root,
                         const std::filesystem::path& working_directory);

// One backup while it is written: the files are copied into a temporary folder beside the
// finished backups; Commit writes the manifest, flushes them all, renames the folder into place
// and removes the oldest backups beyond kKept. Destroyed without Commit, it leaves nothing. The
// caller holds the working directory (workdir::Hold), so nobody else writes its backups
// meanwhile; what a killed writer left goes when the next one starts. Failures throw FileError
// naming the file or folder and the cause.
class Writer {
 public:
  Writer(const std::filesystem::path& root, const std::filesystem::path& working_directory);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The folder of the working directory's backups, for messages.
  const std::filesystem::path& Folder() const { return folder_; }

  // Copies a file byte for byte under its own name; returns the copy, for the caller to read.
  std::filesystem::path Keep(const std::filesystem::path& file);
  // Fills in the manifest's number, date and working directory, and returns the backup's folder.
  std::filesystem::path Commit(Manifest manifest);

 private:
  std::filesystem::path working_directory_;
  std::filesystem::path folder_;
  std::filesystem::path temporary_;
  std::vector<std::filesystem::path> kept_;
  bool committed_ = false;
};

}  // namespace tha::backups
