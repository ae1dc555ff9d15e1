#include "workdir/working_directory.h"

#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "workdir/replacement_journal.h"

namespace tha::workdir {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingFolder = ".horadex-aulexa-staging";
constexpr const char* kBackupFolder = ".horadex-aulexa-backup";
constexpr const char* kJournalFile = ".horadex-aulexa-journal";
// Earlier versions kept a lock file and a note of the export's output in the directory; they are
// ours, and go like any other leftover.
constexpr const char* kFormerFiles[] = {".horadex-aulexa.lock", ".horadex-aulexa-output"};

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

void RemoveFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

files::DirectoryLock Lock(const fs::path& directory) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw std::runtime_error("No existe el directorio de trabajo: " + files::PathText(directory));
  }
  std::optional<files::DirectoryLock> lock = files::DirectoryLock::TryAcquire(directory);
  if (!lock) {
    throw std::runtime_error("Otra conversión está trabajando en el directorio de trabajo " +
                             files::QuotedPath(directory) + ". Espere a que termine.");
  }
  return std::move(*lock);
}

// Finishes or clears what an interrupted run left; the caller holds the directory.
Recovery FinishOrClear(const fs::path& directory) {
  Recovery result = Recovery::kNothing;
  if (journal::Pending(directory)) {
    const journal::Replacement replacement = journal::Read(directory);
    journal::Finish(directory, replacement);
    journal::End(directory);
    // Only a folder of our own name goes with its contents; any other is removed once empty.
    if (replacement.staging.filename() == kStagingFolder) {
      RemoveFolder(replacement.staging);
    } else {
      std::error_code ignored;
      fs::remove(replacement.staging, ignored);
    }
    result = Recovery::kFinished;
  }
  const auto cleared = [&result] {
    if (result == Recovery::kNothing) result = Recovery::kCleared;
  };
  // Without a journal these are only the leftovers of a run that ended before or after its
  // replacement.
  for (const fs::path& folder : {StagingPath(directory), BackupPath(directory)}) {
    if (Exists(folder)) {
      RemoveFolder(folder);
      cleared();
    }
  }
  for (const char* name : kFormerFiles) {
    std::error_code ignored;
    if (fs::is_regular_file(directory / name, ignored) && fs::remove(directory / name, ignored)) {
      cleared();
    }
  }
  // A journal whose own writing was cut short.
  if (files::RemoveAbandonedTemporaries(JournalPath(directory)) > 0) cleared();
  return result;
}

}  // namespace

fs::path StagingPath(const fs::path& working_directory) {
  return working_directory / kStagingFolder;
}

fs::path BackupPath(const fs::path& working_directory) {
  return working_directory / kBackupFolder;
}

fs::path JournalPath(const fs::path& working_directory) {
  return working_directory / kJournalFile;
}

Hold::Hold(const fs::path& directory)
    : lock_(Lock(directory)), recovered_(FinishOrClear(directory)) {}

Recovery Recover(const fs::path& directory) { return Hold(directory).Recovered(); }

std::optional<std::string> Hold::RecoveryWarning(Direction direction) const {
  if (recovered_ != Recovery::kFinished) return std::nullopt;
  return direction == Direction::kImport
             ? "Una importación anterior se interrumpió mientras sustituía las tablas; se terminó "
               "antes de empezar esta."
             : "Una importación anterior se interrumpió mientras sustituía las tablas; se terminó "
               "antes de leerlas.";
}

Look::Look(const fs::path& directory) : lock_(Lock(directory)) {
  if (journal::Pending(directory)) {
    throw std::runtime_error(
        "Una importación anterior se interrumpió mientras sustituía las tablas de '" +
        files::PathText(directory) +
        "'. Ejecute 'horadex-aulexa recover' (o una importación) para terminarla antes de "
        "comprobar otra.");
  }
}

TemporaryFolder::TemporaryFolder() {
  const fs::path base = fs::temp_directory_path();
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate =
        base / ("horadex-aulexa-" + std::to_string(random()) + std::to_string(attempt));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// What a killed run left in the folder is the held directory's own, and goes.
StagingFolder::StagingFolder(const Hold& hold)
    : working_directory_(hold.Directory()), path_(StagingPath(working_directory_)) {
  fs::remove_all(path_);
  fs::create_directory(path_);
}

StagingFolder::~StagingFolder() {
  if (journal::Pending(working_directory_)) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace tha::workdir
