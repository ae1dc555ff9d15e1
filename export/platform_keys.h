// The keys of the platform's own file that an export answers: the teachers, the subjects each
// course offers, the units of each course, the rooms, the time slots and the activities the
// platform knows, to tell which keys of a written timetable it will not find.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_document.h"

namespace tha {

// Keys of one section, each one text or a pair of texts, compared exactly. Asked once for each
// assignment of a large school, tens of thousands of times: a slot holds half of the key's hash
// and where its texts lie, one after another in one string behind their sizes, so that a look-up
// reads memory in two places.
class KeySet {
 public:
  // Room for `keys` keys of `text_bytes` together, so that a large section is not copied as the
  // set grows.
  void Reserve(std::size_t keys, std::size_t text_bytes);
  void Add(std::string_view key) { Add(key, {}, false); }
  void Add(std::string_view first, std::string_view second) { Add(first, second, true); }
  bool Contains(std::string_view key) const { return Contains(key, {}, false); }
  bool Contains(std::string_view first, std::string_view second) const {
    return Contains(first, second, true);
  }

 private:
  // Before a key's texts: the first one's size, and the second one's (kSingle for a key of one).
  static constexpr std::uint32_t kSingle = 0xFFFFFFFFu;
  static constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);

  static std::uint64_t Hash(std::string_view first, std::string_view second, bool pair);
  // The key's slot, or the free slot where it would go.
  std::size_t SlotOf(std::uint64_t hash, std::string_view first, std::string_view second,
                     bool pair) const;
  void Grow(std::size_t keys);
  void Add(std::string_view first, std::string_view second, bool pair);
  bool Contains(std::string_view first, std::string_view second, bool pair) const;

  // A power of two, at most half taken; a slot is the hash's high half, then where the key
  // starts in `text_` plus one (0: a free slot).
  std::vector<std::uint64_t> slots_;
  std::size_t keys_ = 0;
  std::string text_;
};

class PlatformKeys {
 public:
  // The keys a written lesson or teacher group names, each looked up in its own section.
  enum class Key { kEmpleado, kDependencia, kUnidad, kTramo, kActividad };

  // A file with none of the sections: nothing is checked.
  PlatformKeys() = default;

  // Reads the sections' records as the import reads them (the records with two fields or more,
  // their fields by name where the record names them all); must run before the document lets go
  // of its root.
  explicit PlatformKeys(const ExchangeDocument& document);

  // Whether the file's section was read and lacks the key, trimmed as the import trims the
  // file's texts. An empty key is never lacking: the platform takes an empty field as no value.
  bool Lacks(Key key, std::string_view value) const;
  // MATERIAS: whether no record offers the subject in the course (both given).
  bool LacksSubject(std::string_view ofertamatrig, std::string_view materiaomg) const;
  // UNIDADES: whether no record places the unit in the course (both given).
  bool LacksUnitInCourse(std::string_view unidad, std::string_view ofertamatrig) const;

  // The section a key is looked up in, and the field that holds it: "DEPENDENCIAS",
  // "X_DEPENDENCIA".
  static std::string_view SectionName(Key key);
  static std::string_view FieldName(Key key);

  // What was not checked, for the report's notes (UTF-8): the sections the file lacks, in one
  // line, and each section that could not be read.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  // Indexed by Key, then MATERIAS; UNIDADES' set holds its units alone and in their courses.
  static constexpr std::size_t kSubjects = 5;

  struct SectionKeys {
    bool checked = false;  // the file has the section, read whole
    KeySet keys;
  };
  std::array<SectionKeys, 6> sections_;
  std::vector<std::string> notes_;
};

}  // namespace tha
