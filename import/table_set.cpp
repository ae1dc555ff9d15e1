#include "import/table_set.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "run/working_tables.h"
#include "storage/file_system.h"
#include "storage/replacement_journal.h"
#include "storage/working_directory.h"
#include "text/ascii.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtensions[] = {".DBF", ".MDX"};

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

// The staged files: every table's .DBF required, unless the set is put back as it was.
std::vector<std::string> NewFiles(const fs::path& staging, const TableSet& set) {
  std::vector<std::string> names;
  for (const std::string& table : set.tables) {
    const fs::path staged = staging / (UpperAscii(table) + ".DBF");
    if (fs::is_regular_file(staged)) {
      names.push_back(files::PathText(staged.filename()));
    } else if (!set.as_it_was) {
      throw std::runtime_error("Falta la tabla nueva " + files::QuotedPath(staged) + ".");
    }
    const fs::path staged_index = staging / (UpperAscii(table) + ".MDX");
    if (fs::is_regular_file(staged_index)) {
      names.push_back(files::PathText(staged_index.filename()));
    }
  }
  for (const std::string& file : set.obsolete) {
    const fs::path staged = staging / UpperAscii(file);
    if (set.as_it_was && fs::is_regular_file(staged)) {
      names.push_back(files::PathText(staged.filename()));
    }
  }
  return names;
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

TableSet WorkingTableSet() {
  TableSet set;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    set.tables.emplace_back(table->name);
  }
  set.obsolete.emplace_back("JORNADAS.DBF");
  return set;
}

std::vector<fs::path> FilesToReplace(const fs::path& working_directory, const TableSet& set) {
  std::vector<fs::path> old_files = OldFiles(working_directory, set);
  CheckNotInUse(old_files, set);
  return old_files;
}

void ReplaceTableSet(const fs::path& working_directory, const fs::path& staging,
                     const TableSet& set) {
  const std::vector<fs::path> old_files = FilesToReplace(working_directory, set);
  journal::Replacement replacement;
  replacement.staging = staging;
  replacement.backup = workdir::BackupPath(working_directory);
  for (const fs::path& file : old_files) {
    replacement.old_files.push_back(files::PathText(file.filename()));
  }
  replacement.new_files = NewFiles(staging, set);
  // The staged files were written without flushing: they reach the disk here, before any of
  // them takes an old file's place.
  for (const std::string& name : replacement.new_files) {
    files::FlushFile(staging / files::PathFromUtf8(name));
  }

  journal::Begin(working_directory, replacement);
  try {
    journal::Finish(working_directory, replacement);
  } catch (...) {
    const std::string error = CurrentErrorText();
    try {
      journal::RollBack(working_directory, replacement);
      journal::End(working_directory);
    } catch (...) {
      // The journal stays, and with it the staged tables: the next run finishes the replacement.
      if (journal::Pending(working_directory)) {
        throw std::runtime_error(error +
                                 " La sustitución de las tablas de trabajo quedó a medias; la "
                                 "próxima conversión (o 'horadex-aulexa recover') la terminará.");
      }
    }
    throw;
  }
  try {
    journal::End(working_directory);
  } catch (...) {
    // The new tables are in place; the next run removes what is left of the journal.
  }
}

}  // namespace tha
