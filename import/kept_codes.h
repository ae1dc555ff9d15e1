// The short codes a re-import keeps. Horadex's solved timetable (SOLUC.DBF) names teachers,
// subjects, units and rooms by their codes: were the codes issued afresh, one teacher leaving would
// move the codes of every later teacher with her initials, and the timetable solved before would
// give her lessons to them. So every platform key keeps the code the replaced table gave it, and a
// key that is new gets its code by the usual rule, but never one the replaced table held nor one
// the solved timetable uses for that table, so that no lesson changes owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/unique_abbreviation.h"
#include "containers/hashed_places.h"
#include "containers/text_keyed_list.h"

namespace tha {

// What one table of the replaced set held: each row's code by the row's key, and every code it or
// the solved timetable used. All texts Windows-1252, as the table reads them back. Some 20,000
// rows in a large school: the rows lie in one list, a key's rows chained from its first.
class PreviousCodes {
 public:
  static constexpr std::size_t kNone = HashedPlaces::kNone;

  // The first row with that key, kNone when the key was not there; the row with the same key after
  // a row (most keys have one row; subjects whose names agree in the table's 40 characters share
  // one); a row's code.
  std::size_t FirstWith(std::string_view key) const;
  std::size_t NextWithKey(std::size_t row) const { return rows_[row].next; }
  const std::string& CodeAt(std::size_t row) const { return rows_[row].code; }
  std::size_t Rows() const { return rows_.size(); }
  // Every code the table held and every code the solved timetable uses for its rows, each once.
  const std::vector<std::string>& Held() const { return held_; }

  void Add(std::string_view key, std::string code);
  void Hold(std::string_view code);

 private:
  struct Row {
    std::string code;
    std::size_t next = kNone;
  };
  struct Chain {
    std::size_t first = kNone;
    std::size_t last = kNone;
  };
  TextKeyedList<Chain, HashText> by_key_;
  std::vector<Row> rows_;
  std::vector<std::string> held_;  // in the order first met
  HashedPlaces held_places_;       // held_ by text
};

// The codes one field of the solved timetable holds, each with its lessons (rows with a day). A
// large school's timetable has some 200,000 rows and a few thousand codes: a code of up to seven
// bytes is kept as a number (its bytes, its length in the top byte) in a flat table, and a row
// whose code is the row before's is counted without a look-up. Longer codes (the table of another
// program) go to a map.
class LessonTally {
 public:
  void Add(std::string_view code, std::size_t lessons);
  std::size_t Lessons(std::string_view code) const;
  // Each code once, with its lessons, in no particular order.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (const auto& [key, lessons] : packed_) visit(Unpacked(key), lessons);
    for (const auto& [code, lessons] : long_) visit(code, lessons);
  }

 private:
  static constexpr std::size_t kPacked = 7;
  static std::uint64_t Packed(std::string_view code);
  static std::string Unpacked(std::uint64_t key);

  HashedPlaces places_;                                     // a packed code -> its place below
  std::vector<std::pair<std::uint64_t, std::size_t>> packed_;  // packed code, lessons
  std::unordered_map<std::string, std::size_t> long_;
  std::uint64_t last_key_ = 0;
  std::size_t last_place_ = HashedPlaces::kNone;
};

// The codes of the tables a re-import replaces. The solved timetable is read only when a step
// issues a new code or a key was removed: re-importing an unchanged file never reads it.
struct ReplacedCodes {
  std::filesystem::path directory;  // the working directory they were read from
  PreviousCodes teachers;    // PROFT by TeacherKey
  PreviousCodes rooms;       // AULAT by RoomKey
  PreviousCodes units;       // GRUPOST by UnitKey
  PreviousCodes subjects;    // ASIGNOMT subject rows by SubjectKey, and ASIGNOMT's held codes
  PreviousCodes activities;  // ASIGNOMT activity rows by CODTAREA (held codes: the subjects')
  // The solved timetable's lessons by the code each names, field by field: PROF, ASIG, CODGRUPO,
  // AULA; read by ReadSolvedTimetable.
  std::unordered_map<std::string, LessonTally> lessons;
  bool solved_read = false;
  std::string solved_error;  // UTF-8: why SOLUC.DBF could not be read; empty: it could, or is not there

  // Reads SOLUC.DBF once, if it is there: its codes become held codes of their tables. A
  // timetable that cannot be read is told in `solved_error` and holds nothing.
  void ReadSolvedTimetable();
  // The lessons of SOLUC.DBF whose `field` holds `code` (after ReadSolvedTimetable).
  std::size_t LessonsOf(std::string_view field, std::string_view code) const;
};

// The keys as the tables store them: cut to their fields, a subject's name without regard to
// letter case; a teacher or a room without the platform's key by its name. Empty: no key.
std::string TeacherKey(std::string_view x_empleado, std::string_view f_tomapos,
                       std::string_view nombre);
std::string RoomKey(std::string_view depcentro, std::string_view nombre);
std::string UnitKey(std::string_view clave, std::string_view clavecurso);
std::string SubjectKey(std::string_view name);
std::string ActivityKey(std::string_view codtarea);

// The codes of the working directory's tables; nothing when none of the tables a re-import
// replaces is there. Throws (the table layer's error) when one cannot be read. SOLUC.DBF is left
// for ReadSolvedTimetable.
std::optional<ReplacedCodes> ReadReplacedCodes(const std::filesystem::path& working_directory);

// How a step gives its rows their codes on a re-import, in three moves: each row whose key was
// there keeps its code (Keep), then every held code is taken from the rule's list and from the
// table's stored codes (HoldTheRest), and only then are the new rows' codes issued as usual.
// Without previous codes nothing is kept nor held, and codes are issued exactly as on a first
// import.
class CodeKeeping {
 public:
  // `keys`: the table whose rows keep their codes; `held`: the table whose held codes new rows
  // keep clear of (ASIGNOMT's activities share the subjects'), by default `keys`. Without
  // `replaced` nothing is kept.
  CodeKeeping(ReplacedCodes* replaced, PreviousCodes ReplacedCodes::*keys,
              PreviousCodes ReplacedCodes::*held = nullptr)
      : replaced_(replaced), keys_(keys), held_(held != nullptr ? held : keys) {}

  // The code the row whose key `key()` makes keeps, recorded in `stored`; nothing when the key
  // is new or blank, its code was blank, or a row before it already keeps that code (codes stay
  // unique). Rows with one key take that key's codes in table order, as the comparison with the
  // replaced tables pairs them. The key is made only on a re-import.
  template <typename MakeKey>
  std::optional<std::string> Keep(const MakeKey& key, StoredCodes& stored) {
    if (replaced_ == nullptr) return std::nullopt;
    std::optional<std::string> kept = KeepCode(key(), stored);
    if (!kept) any_new_ = true;
    return kept;
  }
  // When some row keeps no code: every held code, into the rule's list (before the list's
  // IssuedCodes is made) and into the stored codes, so that a new row's code is none of them.
  void HoldTheRest(std::vector<std::string>& issued, StoredCodes& stored);

 private:
  std::optional<std::string> KeepCode(std::string_view key, StoredCodes& stored);

  ReplacedCodes* replaced_;
  PreviousCodes ReplacedCodes::*keys_;
  PreviousCodes ReplacedCodes::*held_;
  std::vector<bool> taken_;  // the previous rows whose codes a row took
  bool any_new_ = false;     // a row keeps no code, and one will be issued
};

}  // namespace tha
