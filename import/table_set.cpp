#include "import/table_set.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "formats/file_system.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtensions[] = {".DBF", ".MDX"};

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The files of the working directory that the set replaces, whatever the case of their names
// (a directory may hold "proft.dbf" beside "PROFT.DBF").
std::vector<fs::path> OldFiles(const fs::path& directory, const TableSet& set) {
  std::unordered_set<std::string> names;
  for (const std::string& table : set.tables) {
    for (const char* extension : kExtensions) names.insert(UpperAscii(table + extension));
  }
  for (const std::string& file : set.obsolete) names.insert(UpperAscii(file));
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file() && names.count(UpperAscii(entry.path().filename().string()))) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Fails when another program holds one of the old tables: Horadex may have it open, and moving
// it away under Horadex would lose what it writes.
void CheckNotInUse(const std::vector<fs::path>& old_files, const TableSet& set) {
  std::unordered_set<std::string> tables;
  for (const std::string& table : set.tables) tables.insert(UpperAscii(table + ".DBF"));
  for (const fs::path& file : old_files) {
    if (tables.count(UpperAscii(file.filename().string())) == 0) continue;
    try {
      files::LockedFile::Open(file, files::LockMode::kExclusive).Close();
    } catch (const files::FileError& error) {
      // Only a lock stops the replacement; a file we cannot open otherwise can still be moved.
      if (error.kind() == files::FileError::Kind::kInUse) throw;
    }
  }
}

fs::path FreeBackupFolder(const fs::path& directory) {
  const std::string name = ".horadex-aulexa-backup";
  fs::path folder = directory / name;
  for (int n = 2; fs::exists(folder); ++n) folder = directory / (name + "-" + std::to_string(n));
  return folder;
}

struct Move {
  fs::path from;
  fs::path to;
};

// Moves back, latest first; returns the files that could not be put back.
std::vector<fs::path> Undo(const std::vector<Move>& moves) {
  std::vector<fs::path> stranded;
  for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
    std::error_code error;
    fs::rename(move->to, move->from, error);
    if (error) stranded.push_back(move->from);
  }
  return stranded;
}

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Error desconocido.";
  }
}

}  // namespace

void ReplaceTableSet(const fs::path& working_directory, const fs::path& staging,
                     const TableSet& set) {
  const std::vector<fs::path> old_files = OldFiles(working_directory, set);
  CheckNotInUse(old_files, set);
  // The staged tables were written without flushing: they reach the disk here, before any of
  // them takes an old table's place.
  for (const std::string& table : set.tables) {
    for (const char* extension : kExtensions) {
      const fs::path staged = staging / (UpperAscii(table) + extension);
      if (fs::is_regular_file(staged)) files::FlushFile(staged);
    }
  }

  const fs::path backup = FreeBackupFolder(working_directory);
  fs::create_directory(backup);
  std::vector<Move> moves;
  auto move = [&moves](const fs::path& from, const fs::path& to) {
    fs::rename(from, to);
    moves.push_back({from, to});
  };
  try {
    for (const fs::path& file : old_files) move(file, backup / file.filename());
    for (const std::string& table : set.tables) {
      const fs::path staged = staging / (UpperAscii(table) + ".DBF");
      if (!fs::is_regular_file(staged)) {
        throw std::runtime_error("Falta la tabla nueva '" + files::PathText(staged) + "'.");
      }
      move(staged, working_directory / staged.filename());
      const fs::path staged_index = staging / (UpperAscii(table) + ".MDX");
      if (fs::is_regular_file(staged_index)) {
        move(staged_index, working_directory / staged_index.filename());
      }
    }
    files::FlushDirectory(working_directory);
  } catch (...) {
    const std::vector<fs::path> stranded = Undo(moves);
    std::error_code ignored;
    if (stranded.empty()) {
      fs::remove_all(backup, ignored);
      throw;
    }
    // The backup folder then holds the only copy of the old files: it stays, and says so.
    std::string names;
    for (const fs::path& file : stranded) {
      names += (names.empty() ? "" : ", ") + files::PathText(file.filename());
    }
    throw std::runtime_error(CurrentErrorText() + " No se pudieron devolver a su sitio " + names +
                             "; las tablas anteriores están en '" + files::PathText(backup) + "'.");
  }
  std::error_code ignored;
  fs::remove_all(backup, ignored);
}

}  // namespace tha
