/*
 * Makes a series of file renames resumable: the plan goes to disk as a short text, the moves
 * follow it, and the text is deleted once they are over. Begin comes first, then Finish, or
 * RollBack after a failure, then End. When Pending reports a journal left behind, Read rebuilds
 * the same Replacement from it for Finish to carry on. Progress is not recorded: Finish and
 * RollBack infer it from which files lie in the staging, backup and working folders.
 */
#include "workdir/replacement_journal.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "storage/file_system.h"
#include "workdir/working_directory.h"
#include "text/ascii.h"

namespace tha::journal {

namespace fs = std::filesystem;
using files::PathFromUtf8;

namespace {

// Read compares this line whole, so any change to it makes journals already on a disk count as
// damaged.
constexpr std::string_view kFirstLine = "horadex-aulexa sustitucion 1";
constexpr std::string_view kLastLine = "fin";

// Looks at a link itself, not at its target, so a dangling link still occupies its name.
bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// A plain file name: no folder, nothing that climbs out of the directory.
bool IsPlainName(std::string_view name) {
  // The colon is refused along with the separators because on Windows "C:x" names another drive,
  // and joining it to a folder would drop the folder.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

[[noreturn]] void ThrowDamaged(const fs::path& file, const std::string& why) {
  throw std::runtime_error("El diario de sustitución de tablas " + files::QuotedPath(file) +
                           " está dañado (" + why +
                           "). Revise el directorio de trabajo antes de volver a convertir.");
}

// A missing source means the move is done or there was nothing to move, and an occupied
// destination is left alone; the two tests together make repeating a move harmless.
void MoveIfThere(const fs::path& from, const fs::path& to) {
  if (Exists(from) && !Exists(to)) files::Rename(from, to);
}

// Errors are dropped: End has already removed the journal, so a folder left behind does not make
// the replacement pending again.
void RemoveFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

void Begin(const fs::path& working_directory, const Replacement& replacement) {
  std::string text(kFirstLine);
  // Absolute: the next run may start in another current directory.
  text += "\nstaging " + files::PathText(fs::absolute(replacement.staging)) + "\n";
  for (const std::string& name : replacement.old_files) text += "old " + name + "\n";
  for (const std::string& name : replacement.new_files) text += "new " + name + "\n";
  // The closing line lets Read tell a whole journal from one cut short.
  text += std::string(kLastLine) + "\n";
  files::WriteFileAtomically(workdir::JournalPath(working_directory), text);
}

void Finish(const fs::path& working_directory, const Replacement& replacement) {
  // The old files all move out before the first new one moves in; once a new file has left the
  // staging folder, a file of its name in the working directory is the new one.
  const bool moving_in = std::any_of(
      replacement.new_files.begin(), replacement.new_files.end(),
      [&](const std::string& name) { return !Exists(replacement.staging / PathFromUtf8(name)); });
  // 5. The old files move aside.
  std::error_code ignored;
  // An existing folder from an interrupted run is fine, and a real failure to create it shows when
  // the first file is moved there.
  fs::create_directory(replacement.backup, ignored);
  for (const std::string& name : replacement.old_files) {
    // Matters when the journal outlived the backup folder. With A.DBF already placed and no backup
    // folder left, the move below would carry the new A.DBF off as if it were old, and step 6
    // would then find it nowhere. An old file without a new namesake is still moved out.
    const bool replaced_already =
        moving_in && std::any_of(replacement.new_files.begin(), replacement.new_files.end(),
                                 [&](const std::string& other) {
                                   // The old name may be spelled "proft.dbf" where the new one is
                                   // "PROFT.DBF"; where the file system ignores case, both are one
                                   // file.
                                   return EqualIgnoringAsciiCase(name, other);
                                 });
    if (!replaced_already) {
      MoveIfThere(working_directory / PathFromUtf8(name), replacement.backup / PathFromUtf8(name));
    }
  }
  // 6. The new ones move in.
  for (const std::string& name : replacement.new_files) {
    const fs::path staged = replacement.staging / PathFromUtf8(name);
    const fs::path placed = working_directory / PathFromUtf8(name);
    if (Exists(staged)) {
      files::Rename(staged, placed);
    } else if (!Exists(placed)) {
      throw std::runtime_error("Falta la tabla nueva " + files::QuotedPath(staged) + ".");
    }
  }
  // The renames must be on the disk before End removes the journal, which is the only record of
  // how to resume them.
  files::FlushDirectory(working_directory);
}

void RollBack(const fs::path& working_directory, const Replacement& replacement) {
  // New files leave first to free the names; in the other order MoveIfThere would find them taken
  // and skip the old files. An old table that never moved out stays put, since its new namesake is
  // still in staging.
  for (auto name = replacement.new_files.rbegin(); name != replacement.new_files.rend(); ++name) {
    MoveIfThere(working_directory / PathFromUtf8(*name), replacement.staging / PathFromUtf8(*name));
  }
  for (auto name = replacement.old_files.rbegin(); name != replacement.old_files.rend(); ++name) {
    MoveIfThere(replacement.backup / PathFromUtf8(*name), working_directory / PathFromUtf8(*name));
  }
  files::FlushDirectory(working_directory);
}

void End(const fs::path& working_directory) {
  // Call this only after Finish or RollBack has succeeded: from here on Pending is false and
  // nothing can be resumed.
  files::RemoveFile(workdir::JournalPath(working_directory));
  // Before the flush, so that a failed flush leaves nothing behind: a journal whose removal did
  // not reach the disk is only finished once more.
  RemoveFolder(workdir::BackupPath(working_directory));
  files::FlushDirectory(working_directory);
}

bool Pending(const fs::path& working_directory) {
  return Exists(workdir::JournalPath(working_directory));
}

Replacement Read(const fs::path& working_directory) {
  const fs::path file = workdir::JournalPath(working_directory);
  const std::string text = files::ReadWholeFile(file);
  Replacement replacement;
  std::size_t position = 0;
  bool first = true, complete = false;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(position, end - position);
    position = end + 1;
    if (first) {
      if (line != kFirstLine) ThrowDamaged(file, "cabecera desconocida");
      first = false;
      continue;
    }
    if (line == kLastLine) {
      complete = true;
      break;
    }
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    // Only the first space splits, so "staging /a b/c" keeps the path "/a b/c" whole. A line
    // without a space gets an empty value, which the checks below refuse.
    const std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (key == "staging" && !value.empty()) {
      replacement.staging = PathFromUtf8(value);
    } else if ((key == "old" || key == "new") && IsPlainName(value)) {
      (key == "old" ? replacement.old_files : replacement.new_files).emplace_back(value);
    } else {
      ThrowDamaged(file, "línea no válida");
    }
  }
  // An empty file also ends here, as the loop never runs. Empty lists of old or new files are
  // accepted.
  if (!complete || replacement.staging.empty()) ThrowDamaged(file, "incompleto");
  // The journal does not store this folder; it comes from the same BackupPath that End removes.
  replacement.backup = workdir::BackupPath(working_directory);
  return replacement;
}

}  // namespace tha::journal
