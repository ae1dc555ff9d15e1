// Creating a table: an empty file with exactly the fields asked for, in place of any table of
// that name whatever its case, and without the old table's production index.
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "dbase/dbase.h"
#include "dbase/dbase_format.h"
#include "dbase/dbase_table.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase {

namespace fs = std::filesystem;
using files::QuotedPath;

void DeleteIfExists(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

namespace {

std::string BaseName(std::string_view table_name) {
  std::string name = UpperAscii(table_name);
  if (name.size() > 4 && name.ends_with(".DBF")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

void CreateTable(const fs::path& directory, std::string_view table_name,
                 const std::vector<FieldSpec>& fields, const std::vector<IndexSpec>& indexes,
                 Level level, files::Flush flush, FileName naming) {
  const std::string base = BaseName(table_name);
  const fs::path target = directory / (base + ".DBF");
  auto fail = [&](const std::string& reason) -> TableError {
    return TableError("No se puede crear la tabla " + QuotedPath(target) + ": " + reason);
  };
  std::string bytes;
  try {
    bytes = detail::BuildHeader(fields, level);
  } catch (const std::invalid_argument& error) {
    throw fail(error.what());
  }
  for (const IndexSpec& index : indexes) {
    const bool known = std::any_of(fields.begin(), fields.end(), [&](const FieldSpec& field) {
      return EqualIgnoringAsciiCase(field.name, index.field);
    });
    if (index.name.empty() || !known) {
      throw fail("el índice '" + Cp1252ToUtf8(index.name) + "' usa el campo '" +
                 Cp1252ToUtf8(index.field) + "', que la tabla no tiene");
    }
  }
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw fail("no existe el directorio " + QuotedPath(directory));
  }
  bytes += detail::kEndOfFile;
  // Another program holding the old table keeps it: replacing it under that program would lose
  // what it writes.
  // The old table in every spelling of its name, or only in the exact one.
  const auto spellings = [&](const std::string& name) {
    if (naming == FileName::kAnyCase) return files::SpellingsOf(directory, name);
    std::error_code missing;
    const fs::path exact = directory / name;
    return fs::exists(exact, missing) ? std::vector<fs::path>{exact} : std::vector<fs::path>{};
  };
  const std::vector<fs::path> old_tables = spellings(base + ".DBF");
  for (const fs::path& old : old_tables) {
    try {
      files::LockedFile probe = files::LockedFile::Open(old, files::LockMode::kExclusive);
    } catch (const files::FileError& failure) {
      if (failure.kind() == files::FileError::Kind::kInUse) throw fail("está en uso");
    }
  }
  try {
    files::WriteFileAtomically(target, bytes, flush);
  } catch (const files::FileError& failure) {
    throw fail(failure.what());
  }
  // One table per name whatever the case, and no production index left from the old table.
  for (const fs::path& old : old_tables) {
    if (old.filename() != target.filename()) DeleteIfExists(old);
  }
  for (const fs::path& index_file : spellings(base + ".MDX")) {
    DeleteIfExists(index_file);
  }
}


}  // namespace tha::dbase
