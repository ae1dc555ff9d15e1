#include "import/kept_codes.h"

#include <functional>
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
  for (table.First(); !table.Eof(); table.Next()) {
    std::string text = table.TextAt(code);
    codes.Add(key(table), text);
    codes.Hold(std::move(text));
  }
  table.Close();
}

}  // namespace

std::optional<std::string> PreviousCodes::CodeOf(std::string_view key) const {
  const auto found = by_key_.find(std::string(key));
  if (found == by_key_.end() || TrimControl(found->second).empty()) return std::nullopt;
  return found->second;
}

void PreviousCodes::Add(std::string key, std::string code) {
  if (key.empty()) return;
  by_key_.try_emplace(std::move(key), std::move(code));
}

void PreviousCodes::Hold(std::string code) {
  if (TrimControl(code).empty() || !held_set_.insert(code).second) return;
  held_.push_back(std::move(code));
}

std::size_t ReplacedCodes::LessonsOf(std::string_view field, std::string_view code) const {
  const auto of_field = lessons.find(std::string(field));
  if (of_field == lessons.end()) return 0;
  const auto found = of_field->second.find(std::string(code));
  return found == of_field->second.end() ? 0 : found->second;
}

// A teacher or a room without the platform's key is known by its name, as the school knows it;
// a name key never equals a platform key.
std::string ByName(const std::vector<dbase::FieldSpec>& fields, std::string_view name) {
  if (TrimControl(name).empty()) return {};
  return "\x1e" + Stored(fields, "NOMBRE", name);
}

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
  if (!proft && !aulat && !grupost && !asignomt) return std::nullopt;

  ReplacedCodes codes;
  if (proft) {
    const std::size_t x_empleado = proft->FieldIndex("X_EMPLEADO");
    const std::size_t f_tomapos = proft->FieldIndex("F_TOMAPOS");
    const std::size_t nombre = proft->FieldIndex("NOMBRE");
    ReadCodes(*proft, "ABREV", codes.teachers, [&](dbase::Table& row) {
      return TeacherKey(row.TextAt(x_empleado), row.TextAt(f_tomapos), row.TextAt(nombre));
    });
  }
  if (aulat) {
    const std::size_t depcentro = aulat->FieldIndex("DEPCENTRO");
    const std::size_t nombre = aulat->FieldIndex("NOMBRE");
    ReadCodes(*aulat, "ABREV", codes.rooms, [&](dbase::Table& row) {
      return RoomKey(row.TextAt(depcentro), row.TextAt(nombre));
    });
  }
  if (grupost) {
    const std::size_t clave = grupost->FieldIndex("CLAVE");
    const std::size_t clavecurso = grupost->FieldIndex("CLAVECURSO");
    ReadCodes(*grupost, "ABREV", codes.units, [&](dbase::Table& row) {
      return UnitKey(row.TextAt(clave), row.TextAt(clavecurso));
    });
  }
  if (asignomt) {
    // Subjects and activities share the table's codes: each keeps clear of all of them.
    const std::size_t cod = asignomt->FieldIndex("COD");
    const std::size_t nombre = asignomt->FieldIndex("NOMBRE");
    const std::size_t codtarea = asignomt->FieldIndex("CODTAREA");
    const std::size_t estarea = asignomt->FieldIndex("ESTAREA");
    for (asignomt->First(); !asignomt->Eof(); asignomt->Next()) {
      const std::string code = asignomt->TextAt(cod);
      if (asignomt->LogicalAt(estarea)) {
        codes.activities.Add(ActivityKey(asignomt->TextAt(codtarea)), code);
      } else {
        codes.subjects.Add(SubjectKey(asignomt->TextAt(nombre)), code);
      }
      codes.subjects.Hold(code);
      codes.activities.Hold(code);
    }
    asignomt->Close();
  }

  // The solved timetable's codes are held too: a new key given one of them would take over
  // lessons solved for another.
  if (std::optional<dbase::Table> soluc = OpenIfThere(working_directory, tables::kSoluc)) {
    // Each field's codes counted once per row, in a map searched without a copy of the text; the
    // distinct codes are held afterwards.
    const char* const fields[] = {"PROF", "ASIG", "CODGRUPO", "AULA"};
    std::unordered_map<std::string, std::size_t, HashText, std::equal_to<>> counts[4];
    std::size_t at[4];
    for (std::size_t i = 0; i < 4; ++i) at[i] = soluc->FieldIndex(fields[i]);
    const std::size_t dia = soluc->FieldIndex("DIA");
    std::string scratch;
    for (soluc->First(); !soluc->Eof(); soluc->Next()) {
      const std::size_t lesson = soluc->IntegerAt(dia) != 0 ? 1 : 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const std::string_view code = soluc->TextAt(at[i], scratch);
        auto found = counts[i].find(code);
        if (found == counts[i].end()) found = counts[i].emplace(std::string(code), 0).first;
        found->second += lesson;
      }
    }
    PreviousCodes* const held_by[] = {&codes.teachers, &codes.subjects, &codes.units,
                                      &codes.rooms};
    for (std::size_t i = 0; i < 4; ++i) {
      for (const auto& [code, lessons] : counts[i]) {
        held_by[i]->Hold(code);
        if (held_by[i] == &codes.subjects) codes.activities.Hold(code);
        if (lessons > 0) codes.lessons[fields[i]].emplace(code, lessons);
      }
    }
    soluc->Close();
  }
  return codes;
}

std::optional<std::string> CodeKeeping::KeepCode(std::string_view key, StoredCodes& stored) {
  if (key.empty()) return std::nullopt;
  std::optional<std::string> code = previous_->CodeOf(key);
  if (!code || stored.Stores(*code)) return std::nullopt;
  stored.Reserve(*code);
  return code;
}

void CodeKeeping::HoldTheRest(std::vector<std::string>& issued, StoredCodes& stored) const {
  if (previous_ == nullptr) return;
  for (const std::string& code : previous_->Held()) {
    issued.push_back(code);
    stored.Reserve(code);
  }
}

}  // namespace tha
