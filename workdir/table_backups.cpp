#include "workdir/table_backups.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>

#include "storage/file_system.h"
#include "workdir/table_backups_internal.h"

namespace tha::backups {

namespace fs = std::filesystem;
using files::PathFromUtf8;

namespace {

constexpr std::string_view kManifestName = "copia.txt";
constexpr std::string_view kFirstLine = "TransHoradexAulexa, copia de tablas de trabajo";
// The folders a writer makes while it works, and those of old backups on their way out. Their
// names start with a dot, which no backup's does.
constexpr std::string_view kTemporaryName = ".nueva";
constexpr std::string_view kRemovedPrefix = ".borrada-";

constexpr std::string_view kNumber = "número";
constexpr std::string_view kDate = "fecha";
constexpr std::string_view kWorkingDirectory = "directorio de trabajo";
constexpr std::string_view kImportedFile = "archivo importado";
constexpr std::string_view kRestoredBackup = "copia restaurada";
constexpr std::string_view kRowsOf = "filas de ";
constexpr std::string_view kUnknownRows = "desconocidas";

std::string Name(const fs::path& path) { return files::PathText(path.filename()); }

// FNV-1a, folded to 32 bits: short enough for a folder's name.
std::string ShortHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>((hash >> 32) ^ hash));
  return digits;
}

// The directory's own name as a folder name can hold it: ASCII letters, digits, '-' and '_' as
// they are, any other ASCII character as '_', letters beyond ASCII kept whole.
std::string ReadableName(const fs::path& working_directory) {
  std::error_code ignored;
  fs::path absolute = fs::absolute(working_directory, ignored).lexically_normal();
  if (!absolute.has_filename()) absolute = absolute.parent_path();
  std::string name;
  for (const char c : Name(absolute)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '-' || c == '_';
    // Cut at 40 bytes, never inside a character.
    if (name.size() >= 40 && (byte & 0xC0) != 0x80) break;
    name += kept ? c : '_';
  }
  return name.empty() ? "directorio" : name;
}

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string DateText(const internal::LocalTime& t, char date_time, char time) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + date_time +
         TwoDigits(t.hour) + time + TwoDigits(t.minute) + time + TwoDigits(t.second);
}

// "2026-12-13_08-15-02", with "-N" after it for the N-th backup of the same second.
bool IsBackupName(std::string_view name) {
  constexpr std::string_view kShape = "0000-00-00_00-00-00";
  if (name.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kShape[i] == '0' ? !digit : name[i] != kShape[i]) return false;
  }
  const std::string_view suffix = name.substr(kShape.size());
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return suffix.empty() || (suffix.size() > 1 && suffix[0] == '-' &&
                            std::all_of(suffix.begin() + 1, suffix.end(), digit));
}

// `base`, or for a later backup of the same second `base` and "-N", N after every one there is
// (counting `base` itself as the first), also once the earliest are removed.
std::string NextOfSecond(const fs::path& folder, const std::string& base) {
  unsigned last = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = Name(it->path());
    if (!IsBackupName(name) || !name.starts_with(base)) continue;
    unsigned nth = 1;
    if (name.size() > base.size()) {
      std::from_chars(name.data() + base.size() + 1, name.data() + name.size(), nth);
    }
    last = std::max(last, nth);
  }
  return last == 0 ? base : base + "-" + std::to_string(last + 1);
}

// A value on one line, whatever a path held.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
  return text;
}

std::string ManifestText(const Manifest& manifest) {
  std::string text(kFirstLine);
  text += "\n";
  const auto line = [&text](std::string_view key, const std::string& value) {
    text += std::string(key) + ": " + OneLine(value) + "\n";
  };
  line(kNumber, std::to_string(manifest.number));
  line(kDate, manifest.date);
  line(kWorkingDirectory, manifest.working_directory);
  if (!manifest.imported_file.empty()) line(kImportedFile, manifest.imported_file);
  if (!manifest.restored_backup.empty()) line(kRestoredBackup, manifest.restored_backup);
  for (const auto& [table, rows] : manifest.rows) {
    line(std::string(kRowsOf) + table, rows ? std::to_string(*rows) : std::string(kUnknownRows));
  }
  return text;
}

// The manifest of a backup's folder; nothing when it is missing or is not one of ours.
std::optional<Manifest> ReadManifest(const fs::path& file) {
  std::string text;
  try {
    text = files::ReadWholeFile(file);
  } catch (const files::FileError&) {
    return std::nullopt;
  }
  Manifest manifest;
  std::size_t position = 0;
  bool first = true;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    const std::string value(line.substr(colon + 2));
    if (key == kNumber) {
      std::from_chars(value.data(), value.data() + value.size(), manifest.number);
    } else if (key == kDate) {
      manifest.date = value;
    } else if (key == kWorkingDirectory) {
      manifest.working_directory = value;
    } else if (key == kImportedFile) {
      manifest.imported_file = value;
    } else if (key == kRestoredBackup) {
      manifest.restored_backup = value;
    } else if (key.starts_with(kRowsOf)) {
      std::size_t rows = 0;
      const auto [end_of_number, error] =
          std::from_chars(value.data(), value.data() + value.size(), rows);
      const bool read = error == std::errc() && end_of_number == value.data() + value.size();
      manifest.rows.emplace_back(std::string(key.substr(kRowsOf.size())),
                                 read ? std::optional<std::size_t>(rows) : std::nullopt);
    }
  }
  if (first) return std::nullopt;
  return manifest;
}

// Removes a folder's files through the file door, then the folder; what stays is left.
void RemoveFolder(const fs::path& folder) {
  std::error_code error, status_error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(status_error)) {
      RemoveFolder(it->path());
    } else {
      files::RemoveFile(it->path());
    }
  }
  fs::remove(folder, error);
}

// Moves a backup out of the list first, so that one removed only in part is no backup.
void RemoveBackup(const Backup& backup) {
  const fs::path leaving =
      backup.folder.parent_path() / PathFromUtf8(std::string(kRemovedPrefix) + backup.name);
  files::Rename(backup.folder, leaving);
  RemoveFolder(leaving);
}

// The complete backups in a working directory's folder, oldest first.
std::vector<Backup> BackupsIn(const fs::path& folder) {
  std::vector<Backup> found;
  std::error_code error, status_error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = Name(it->path());
    if (!IsBackupName(name) || !it->is_directory(status_error)) continue;
    Backup backup{name, it->path(), {}};
    if (std::optional<Manifest> manifest = ReadManifest(backup.ManifestFile())) {
      backup.manifest = std::move(*manifest);
      found.push_back(std::move(backup));
    }
  }
  // Should two numbers tie, the suffix's length orders names of one second ("-9" before "-10").
  std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
    return std::forward_as_tuple(a.manifest.number, a.name.size(), a.name) <
           std::forward_as_tuple(b.manifest.number, b.name.size(), b.name);
  });
  return found;
}

}  // namespace

fs::path DirectoryFolder(const fs::path& root, const fs::path& working_directory) {
  return root / PathFromUtf8(ReadableName(working_directory) + "-" +
                         ShortHash(internal::DirectoryIdentity(working_directory)));
}

fs::path Backup::ManifestFile() const { return folder / PathFromUtf8(kManifestName); }

std::vector<fs::path> Backup::Files() const {
  std::vector<fs::path> kept;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && Name(it->path()) != kManifestName) {
      kept.push_back(it->path());
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

std::vector<Backup> List(const fs::path& root, const fs::path& working_directory) {
  return BackupsIn(DirectoryFolder(root, working_directory));
}

Writer::Writer(const fs::path& root, const fs::path& working_directory)
    : working_directory_(working_directory),
      folder_(DirectoryFolder(root, working_directory)),
      temporary_(folder_ / PathFromUtf8(kTemporaryName)) {
  files::CreateFolders(folder_);
  // What a writer or a removal that was cut short left: nobody else works here meanwhile.
  std::error_code error;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (Name(it->path()).starts_with('.')) leftovers.push_back(it->path());
  }
  for (const fs::path& leftover : leftovers) RemoveFolder(leftover);
  files::CreateFolders(temporary_);
}

Writer::~Writer() {
  if (committed_) return;
  try {
    RemoveFolder(temporary_);
  } catch (...) {
    // The next writer removes it.
  }
}

fs::path Writer::Keep(const fs::path& file) {
  const fs::path copy = temporary_ / file.filename();
  files::WriteFileAtomically(copy, files::ReadWholeFile(file), files::Flush::kLater);
  kept_.push_back(copy);
  return copy;
}

fs::path Writer::Commit(Manifest manifest) {
  const std::vector<Backup> earlier = BackupsIn(folder_);
  manifest.number = earlier.empty() ? 1 : earlier.back().manifest.number + 1;
  const internal::LocalTime now = internal::Now();
  manifest.date = DateText(now, ' ', ':');
  std::error_code ignored;
  manifest.working_directory = files::PathText(fs::absolute(working_directory_, ignored));
  files::WriteFileAtomically(temporary_ / PathFromUtf8(kManifestName), ManifestText(manifest),
                             files::Flush::kLater);
  for (const fs::path& copy : kept_) files::FlushFile(copy);
  files::FlushFile(temporary_ / PathFromUtf8(kManifestName));
  files::FlushDirectory(temporary_);

  const std::string base = DateText(now, '_', '-');
  const std::string name = NextOfSecond(folder_, base);
  const fs::path backup = folder_ / PathFromUtf8(name);
  files::Rename(temporary_, backup);
  try {
    files::FlushDirectory(folder_);
  } catch (...) {
    // Not listed, then, as a backup that may not survive a power cut.
    try {
      files::Rename(backup, temporary_);
    } catch (const files::FileError&) {
    }
    throw;
  }
  committed_ = true;

  // The backup is whole; removing the oldest may fail without harm, and is tried again next time.
  try {
    const std::vector<Backup> all = BackupsIn(folder_);
    for (std::size_t i = 0; i + kKept < all.size(); ++i) RemoveBackup(all[i]);
  } catch (const std::exception&) {
  }
  return backup;
}

}  // namespace tha::backups
