/*
 * Reads back the codes of the tables being replaced and hands them to the rows of the new import
 * whose keys match. ReadReplacedCodes fills one list per kind of row, using the key functions that
 * cut each value as its table field does, so that keys made from table rows and from new rows
 * compare equal. CodeKeeping then works on those lists: KeepCode pairs new rows with old ones and
 * must be done with a table's rows before HoldTheRest blocks the remaining codes. The solved
 * timetable is read at that later point, and it adds to the same held lists.
 */
#include "import/kept_codes.h"

#include <exception>
#include <utility>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "storage/file_system.h"
#include "text/text_encoding.h"
#include "import/step_support.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

std::string Stored(const std::vector<dbase::FieldSpec>& fields, std::string_view field,
                   std::string_view value) {
  return std::string(AsStoredIn(value, FieldWidth(fields, field)));
}

// Two fields of a key, kept apart by a character no key holds.
std::string Joined(std::string first, std::string_view second) {
  // Without the separator, "12" with "3" and "1" with "23" would both give "123".
  first += '\x1f';
  first += second;
  return first;
}

// Opens a working table found whatever the case of its file name; nothing when it is not there.
std::optional<dbase::Table> OpenIfThere(const fs::path& directory,
                                        const tables::WorkingTable& table) {
  const std::optional<fs::path> file =
      files::FindFileIgnoringCase(directory, std::string(table.file));
  if (!file) return std::nullopt;
  std::optional<dbase::Table> opened(std::in_place, directory, files::PathText(file->filename()),
                                     std::string(), files::Flush::kNow, dbase::FileName::kExact);
  opened->Open(dbase::OpenMode::kShared);
  return opened;
}

// Every row of a table: its code under `code_field`, and the key that `key` makes of the row.
template <typename Key>
void ReadCodes(dbase::Table& table, std::string_view code_field, PreviousCodes& codes,
               const Key& key) {
  const std::size_t code = table.FieldIndex(code_field);
  for (const dbase::Row& row : table.Rows()) {
    std::string text(row.Text(code));
    // Held before Add, which takes the text away. A row with an empty key is held too, although
    // Add will not list it, so its code still cannot go to a new row.
    codes.Hold(text);
    codes.Add(key(row), std::move(text));
  }
  table.Close();
}

}  // namespace

std::size_t PreviousCodes::FirstWith(std::string_view key) const {
  const Chain* chain = by_key_.Find(key);
  return chain == nullptr ? kNone : chain->first;
}

// Rows with one key form a chain in table order. For the keys A, B, A, the third row gets place 2,
// row 0's next becomes 2 and A's chain becomes first 0, last 2. An empty key adds no row.
void PreviousCodes::Add(std::string_view key, std::string code) {
  if (key.empty()) return;
  const std::size_t row = rows_.size();
  rows_.push_back({std::move(code), kNone});
  const auto [chain, added] = by_key_.TryEmplace(key, {row, row});
  if (added) return;
  rows_[chain->last].next = row;
  chain->last = row;
}

void PreviousCodes::Hold(std::string_view code) {
  if (TrimControl(code).empty()) return;
  // The place offered for a new code is the current size of the list, so the code must be appended
  // at once to keep places and texts in step.
  const auto [place, added] =
      held_places_.FindOrAdd(HashText{}(code), held_.size(),
                             [&](std::size_t p) { return held_[p] == code; });
  if (added) held_.emplace_back(code);
}

std::size_t ReplacedCodes::LessonsOf(std::string_view field, std::string_view code) const {
  const auto of_field = lessons.find(std::string(field));
  return of_field == lessons.end() ? 0 : of_field->second.Lessons(code);
}

// Byte i of the code goes to bits 8*i and up, and the length to the top byte: "AB" gives
// 0x0200000000004241. The length keeps codes that differ only in trailing zero bytes apart. A code
// of more than seven bytes would run into the length, so callers test the size first.
std::uint64_t LessonTally::Packed(std::string_view code) {
  std::uint64_t key = std::uint64_t{code.size()} << 56;
  for (std::size_t i = 0; i < code.size(); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(code[i])} << (8 * i);
  }
  return key;
}

std::string LessonTally::Unpacked(std::uint64_t key) {
  std::string code(static_cast<std::size_t>(key >> 56), '\0');
  // The cast keeps only the low byte of the shifted key, so no mask is needed.
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>(key >> (8 * i));
  return code;
}

// A count of 0 still enters the code, so ForEach visits codes that appear only in rows without a
// day.
void LessonTally::Add(std::string_view code, std::size_t lessons) {
  if (code.size() > kPacked) {
    long_[std::string(code)] += lessons;
    return;
  }
  const std::uint64_t key = Packed(code);
  // The test for kNone is needed for the first call: an empty code packs to 0, which is also the
  // initial last_key_.
  if (last_place_ == HashedPlaces::kNone || key != last_key_) {
    // A packed code is its own hash: a slot with the same hash holds the same code.
    const auto [place, added] =
        places_.FindOrAdd(key, packed_.size(), [](std::size_t) { return true; });
    if (added) packed_.emplace_back(key, 0);
    last_key_ = key;
    last_place_ = place;
  }
  packed_[last_place_].second += lessons;
}

std::size_t LessonTally::Lessons(std::string_view code) const {
  if (code.size() > kPacked) {
    const auto found = long_.find(std::string(code));
    return found == long_.end() ? 0 : found->second;
  }
  const std::uint64_t key = Packed(code);
  const std::size_t place = places_.Find(key, [](std::size_t) { return true; });
  return place == HashedPlaces::kNone ? 0 : packed_[place].second;
}

// A teacher or a room without the platform's key is known by its name, as the school knows it;
// a name key never equals a platform key.
std::string ByName(const std::vector<dbase::FieldSpec>& fields, std::string_view name) {
  // A blank name gives the empty key, so such a row never matches another one.
  if (TrimControl(name).empty()) return {};
  return "\x1e" + Stored(fields, "NOMBRE", name);
}

// One X_EMPLEADO with two different F_TOMAPOS values makes two keys, each keeping its own code.
std::string TeacherKey(std::string_view x_empleado, std::string_view f_tomapos,
                       std::string_view nombre) {
  if (TrimControl(x_empleado).empty()) return ByName(tables::Proft(), nombre);
  return Joined(Stored(tables::Proft(), "X_EMPLEADO", x_empleado),
                Stored(tables::Proft(), "F_TOMAPOS", f_tomapos));
}

std::string RoomKey(std::string_view depcentro, std::string_view nombre) {
  if (TrimControl(depcentro).empty()) return ByName(tables::Aulat(), nombre);
  return Stored(tables::Aulat(), "DEPCENTRO", depcentro);
}

// A unit without its key keeps no code: the table keeps nothing else that names it.
std::string UnitKey(std::string_view clave, std::string_view clavecurso) {
  if (TrimControl(clave).empty()) return {};
  return Joined(Stored(tables::Grupost(), "CLAVE", clave),
                Stored(tables::Grupost(), "CLAVECURSO", clavecurso));
}

// The subjects step tells names apart without regard to letter case; the table keeps 40
// characters of each.
std::string SubjectKey(std::string_view name) {
  std::string key = Stored(tables::Asignomt(), "NOMBRE", name);
  // Folded byte by byte as unsigned values, because Windows-1252 letters above 127 may be negative
  // as char.
  for (char& c : key) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return key;
}

std::string ActivityKey(std::string_view codtarea) {
  return Stored(tables::Asignomt(), "CODTAREA", codtarea);
}

std::optional<ReplacedCodes> ReadReplacedCodes(const fs::path& working_directory) {
  std::optional<dbase::Table> proft = OpenIfThere(working_directory, tables::kProft);
  std::optional<dbase::Table> aulat = OpenIfThere(working_directory, tables::kAulat);
  std::optional<dbase::Table> grupost = OpenIfThere(working_directory, tables::kGrupost);
  std::optional<dbase::Table> asignomt = OpenIfThere(working_directory, tables::kAsignomt);
  // One table is enough to go on; the lists of those that are absent stay empty, and their rows
  // then count as new.
  if (!proft && !aulat && !grupost && !asignomt) return std::nullopt;

  ReplacedCodes codes;
  codes.directory = working_directory;
  if (proft) {
    const std::size_t x_empleado = proft->FieldIndex("X_EMPLEADO");
    const std::size_t f_tomapos = proft->FieldIndex("F_TOMAPOS");
    const std::size_t nombre = proft->FieldIndex("NOMBRE");
    ReadCodes(*proft, "ABREV", codes.teachers, [&](const dbase::Row& row) {
      return TeacherKey(row.Text(x_empleado), row.Text(f_tomapos), row.Text(nombre));
    });
  }
  if (aulat) {
    const std::size_t depcentro = aulat->FieldIndex("DEPCENTRO");
    const std::size_t nombre = aulat->FieldIndex("NOMBRE");
    ReadCodes(*aulat, "ABREV", codes.rooms, [&](const dbase::Row& row) {
      return RoomKey(row.Text(depcentro), row.Text(nombre));
    });
  }
  if (grupost) {
    const std::size_t clave = grupost->FieldIndex("CLAVE");
    const std::size_t clavecurso = grupost->FieldIndex("CLAVECURSO");
    ReadCodes(*grupost, "ABREV", codes.units, [&](const dbase::Row& row) {
      return UnitKey(row.Text(clave), row.Text(clavecurso));
    });
  }
  if (asignomt) {
    // Subjects and activities share the table's codes: each keeps clear of all of them.
    const std::size_t cod = asignomt->FieldIndex("COD");
    const std::size_t nombre = asignomt->FieldIndex("NOMBRE");
    const std::size_t codtarea = asignomt->FieldIndex("CODTAREA");
    const std::size_t estarea = asignomt->FieldIndex("ESTAREA");
    // ReadCodes does not fit here, since ESTAREA decides row by row which list gets the key. The
    // code is held under the subjects in both cases, so the activities' own held list stays empty
    // and their CodeKeeping has to be given the subjects' list as `held`.
    for (const dbase::Row& row : asignomt->Rows()) {
      const std::string code(row.Text(cod));
      if (row.Logical(estarea)) {
        codes.activities.Add(ActivityKey(row.Text(codtarea)), code);
      } else {
        codes.subjects.Add(SubjectKey(row.Text(nombre)), code);
      }
      codes.subjects.Hold(code);
    }
    asignomt->Close();
  }

  return codes;
}

void ReplacedCodes::ReadSolvedTimetable() {
  if (solved_read) return;
  // Set before the attempt, so a timetable that fails to open or read is not tried again.
  solved_read = true;
  try {
    // The solved timetable's codes are held too: a new key given one of them would take over
    // lessons solved for another.
    if (std::optional<dbase::Table> soluc = OpenIfThere(directory, tables::kSoluc)) {
      const char* const fields[] = {"PROF", "ASIG", "CODGRUPO", "AULA"};
      std::size_t at[4];
      LessonTally* tallies[4];
      for (std::size_t i = 0; i < 4; ++i) {
        at[i] = soluc->FieldIndex(fields[i]);
        // The pointers stay good while later fields are inserted, because an unordered_map does
        // not move its elements when it grows.
        tallies[i] = &lessons[fields[i]];
      }
      const std::size_t dia = soluc->FieldIndex("DIA");
      for (const dbase::Row& row : soluc->Rows()) {
        // A row whose DIA is 0 counts no lesson, but its codes are still tallied and so become
        // held.
        const std::size_t lesson = row.Integer(dia) != 0 ? 1 : 0;
        for (std::size_t i = 0; i < 4; ++i) tallies[i]->Add(row.Text(at[i]), lesson);
      }
      // In the order of `fields`: PROF goes to teachers, ASIG to subjects, CODGRUPO to units and
      // AULA to rooms. Codes are held only after the last row, so a failure while reading rows
      // leaves the held lists as they were.
      PreviousCodes* const held_by[] = {&teachers, &subjects, &units, &rooms};
      for (std::size_t i = 0; i < 4; ++i) {
        tallies[i]->ForEach(
            [&](const std::string& code, std::size_t) { held_by[i]->Hold(code); });
      }
      soluc->Close();
    }
  } catch (const std::exception& error) {
    // Drops partial counts, so LessonsOf answers 0 for every code after a failure.
    lessons.clear();
    solved_error = error.what();
  }
}

std::optional<std::string> CodeKeeping::KeepCode(std::string_view key, StoredCodes& stored) {
  if (key.empty()) return std::nullopt;
  const PreviousCodes& previous = replaced_->*keys_;
  // If a key's old rows had the codes "AB" and "AC", the first new row with that key takes "AB",
  // the second "AC", and a third finds the chain used up and gets nothing.
  std::size_t row = previous.FirstWith(key);
  // Sized once, at the first key that is not empty, so the previous rows must all be in place by
  // then.
  if (taken_.empty()) taken_.resize(previous.Rows());
  while (row != PreviousCodes::kNone && taken_[row]) row = previous.NextWithKey(row);
  if (row == PreviousCodes::kNone) return std::nullopt;
  // Marked even when the code is refused below, so the next row with this key moves on to the
  // following code instead of meeting the same refusal.
  taken_[row] = true;
  const std::string& code = previous.CodeAt(row);
  if (TrimControl(code).empty() || stored.Stores(code)) return std::nullopt;
  stored.Hold(code);
  return code;
}

void CodeKeeping::HoldTheRest(std::vector<std::string>& issued, StoredCodes& stored) {
  // When every row kept its code there is nothing to issue, and the solved timetable is left
  // unread.
  if (replaced_ == nullptr || !any_new_) return;
  // A new code must also keep clear of the codes the solved timetable uses.
  replaced_->ReadSolvedTimetable();
  // Taken after the timetable was read, which may have added codes. It also contains the codes
  // that rows have just kept.
  const std::vector<std::string>& held = (replaced_->*held_).Held();
  issued.reserve(issued.size() + held.size());
  for (const std::string& code : held) {
    issued.push_back(code);
    stored.Hold(code);
  }
}

}  // namespace tha
