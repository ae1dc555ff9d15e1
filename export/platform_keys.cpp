/*
 * Loads the keys of six sections of the platform's file into hash sets and answers whether a
 * written key is absent from them. The PlatformKeys constructor reads each section once, adding
 * single keys, pairs or both to a KeySet; the Lacks methods then trim their texts as the import
 * does and look them up. A section that is absent or cannot be read is never marked as checked, so
 * questions about it answer false, and a note tells why. KeySet keeps all key texts in one string
 * and finds them through a table of 64-bit slots.
 */
#include "export/platform_keys.h"

#include <cstring>
#include <stdexcept>

#include "exchange/sections.h"
#include "import/read_sections.h"
#include "text/text_encoding.h"

namespace tha {

std::uint64_t KeySet::Hash(std::string_view first, std::string_view second, bool pair) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  const auto add = [&hash](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  };
  add(first);
  // A pair hashes with a byte between its texts that no text of the file holds (XML has no NUL),
  // so that "ab" and "c" part from "a" and "bc".
  if (pair) {
    // A zero byte leaves the hash unchanged under XOR, so the multiplication alone is the whole
    // FNV-1a step for it.
    hash *= 1099511628211u;
    add(second);
  }
  // The slot is chosen by the high bits: the multiplication spreads every byte into them.
  return hash * 0x9E3779B97F4A7C15u;
}

void KeySet::Reserve(std::size_t keys, std::size_t text_bytes) {
  if (keys * 2 > slots_.size()) Grow(keys);
  text_.reserve(text_bytes + keys * kHeader);
}

// Returns the slot that holds the key, or the empty slot where it would go; callers tell them
// apart by testing for 0. The loop ends only because the table is kept at most half full, and the
// mask works only because its size is a power of two.
std::size_t KeySet::SlotOf(std::uint64_t hash, std::string_view first, std::string_view second,
                           bool pair) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t high = hash >> 32;
  const std::uint32_t second_size = pair ? static_cast<std::uint32_t>(second.size()) : kSingle;
  for (std::size_t i = static_cast<std::size_t>(hash >> 40) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return i;
    // The upper half of the hash is compared first, so most other keys are passed over without
    // touching their text.
    if (slot >> 32 != high) continue;
    const char* key = text_.data() + (static_cast<std::uint32_t>(slot) - 1);
    std::uint32_t sizes[2];
    // Headers follow texts of any length and may be unaligned, hence the copy. The sizes also part
    // "ab" with "c" (2, 1) from "a" with "bc" (1, 2), and a single key from a pair with an empty
    // second text.
    std::memcpy(sizes, key, kHeader);
    if (sizes[0] != first.size() || sizes[1] != second_size) continue;
    key += kHeader;
    if (std::memcmp(key, first.data(), first.size()) == 0 &&
        (!pair || std::memcmp(key + first.size(), second.data(), second.size()) == 0)) {
      return i;
    }
  }
}

void KeySet::Grow(std::size_t keys) {
  // Doubles from 16 until at least half the slots stay free: the ninth key needs 18, so the table
  // goes to 32.
  std::size_t size = 16;
  while (size < keys * 2) size *= 2;
  std::vector<std::uint64_t> old(size);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  // The slot's half of the hash keeps the bits that chose the slot.
  for (const std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t i = static_cast<std::size_t>(slot >> 40) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void KeySet::Add(std::string_view first, std::string_view second, bool pair) {
  if ((keys_ + 1) * 2 > slots_.size()) Grow(keys_ + 1);
  const std::uint64_t hash = Hash(first, second, pair);
  const std::size_t i = SlotOf(hash, first, second, pair);
  if (slots_[i] != 0) return;
  const std::size_t at = text_.size();
  // Checked before anything is appended, so a throw leaves the stored keys as they were. The
  // offset plus one has to fit in 32 bits, and a size must stay below kSingle, the mark of a key
  // without a second text.
  if (at + kHeader + first.size() + second.size() >= UINT32_MAX || first.size() >= kSingle ||
      second.size() >= kSingle) {
    throw std::length_error("KeySet: too many keys");
  }
  const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(first.size()),
                                  pair ? static_cast<std::uint32_t>(second.size()) : kSingle};
  text_.append(reinterpret_cast<const char*>(sizes), kHeader);
  text_ += first;
  text_ += second;
  // The upper half holds the hash bits and the lower half the text offset plus one. Without the
  // one, a key at offset 0 whose upper hash bits are all zero would look like an empty slot.
  slots_[i] = (hash >> 32 << 32) | (at + 1);
  ++keys_;
}

bool KeySet::Contains(std::string_view first, std::string_view second, bool pair) const {
  // With no slots the mask in SlotOf would wrap to all ones and the first read would fall outside
  // the vector.
  if (slots_.empty()) return false;
  return slots_[SlotOf(Hash(first, second, pair), first, second, pair)] != 0;
}

namespace {

// The key as the import reads the file's texts. Most are trimmed already.
std::string_view Trimmed(std::string_view text) {
  // The cast matters where char is signed: accented Windows-1252 letters would be negative and
  // pass for blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  return text.empty() || (!blank(text.front()) && !blank(text.back())) ? text : TrimControl(text);
}

// The group that holds a section's records: its path without the records' last step.
std::string GroupPath(const Section& section) {
  const std::string_view path = section.path;
  return std::string(path.substr(0, path.rfind('/')));
}

// Walks the records the import reads, with their fields arranged as it arranges them, after
// telling `reserve` how many records there are at most.
template <typename Reserve, typename Visit>
void ForEachRecord(const ExchangeDocument& document, const Section& section,
                   const Reserve& reserve, const Visit& visit) {
  const NodeList records = SectionRecords(document, section);
  reserve(records.size());
  NodeList fields;
  for (std::size_t i = 0; i < records.size(); ++i) {
    RecordFields(records[i], fields);
    // The record test: a record of fewer than two fields is none.
    if (fields.size() < 2) continue;
    // The number passed is the record's one-based place among all records, the skipped ones
    // included.
    ArrangeSectionFields(section, fields, i + 1);
    visit(fields);
  }
}

}  // namespace

PlatformKeys::PlatformKeys(const ExchangeDocument& document) {
  constexpr std::size_t kNoField = static_cast<std::size_t>(-1);
  struct Read {
    std::size_t set;
    const Section* section;
    std::size_t single;         // the field of a key of one text, if any
    std::size_t first, second;  // the fields of a key of two texts, if any
  };
  const auto set = [](Key key) { return static_cast<std::size_t>(key); };
  using namespace sections;
  // A unit goes in twice, alone and with its course, so one set serves both Lacks and
  // LacksUnitInCourse; 100 units reserve room for 200 keys. The order of a pair's fields here must
  // match the order of the texts in the Lacks methods.
  const Read reads[] = {
      {set(Key::kEmpleado), &kEmpleados, empleado::kClave, kNoField, kNoField},
      {kSubjects, &kMaterias, kNoField, materia::kCurso, materia::kClave},
      {set(Key::kUnidad), &kUnidades, unidad::kClave, unidad::kClave, unidad::kCurso},
      {set(Key::kDependencia), &kDependencias, dependencia::kClave, kNoField, kNoField},
      {set(Key::kTramo), &kTramos, tramo::kClave, kNoField, kNoField},
      {set(Key::kActividad), &kActividades, actividad::kClave, kNoField, kNoField},
  };

  std::vector<std::string_view> missing;
  for (const Read& read : reads) {
    // The group is tested, not its records: a section that is there but empty still counts as
    // checked, and every key asked of it is then lacking.
    if (!document.Xml().select_node(GroupPath(*read.section).c_str())) {
      missing.push_back(read.section->name);
      continue;
    }
    KeySet keys;
    std::string scratch[2];
    try {
      const std::size_t per_record = (read.single != kNoField) + (read.first != kNoField);
      // Keys are short: a dozen bytes each is room enough for most.
      const auto reserve = [&](std::size_t records) {
        keys.Reserve(records * per_record, records * per_record * 12);
      };
      ForEachRecord(document, *read.section, reserve, [&](const NodeList& fields) {
        if (read.single != kNoField) keys.Add(FieldTextView(fields, read.single, scratch[0]));
        if (read.first != kNoField) {
          keys.Add(FieldTextView(fields, read.first, scratch[0]),
                   FieldTextView(fields, read.second, scratch[1]));
        }
      });
    } catch (const FieldOrderError& error) {
      // The partly filled set is dropped with this turn of the loop, so a key beyond the
      // unreadable record is not reported as lacking.
      notes_.push_back("No se ha comprobado lo escrito contra la sección " +
                       std::string(read.section->name) +
                       " del archivo de Aulexa, que no se puede leer: " + error.what());
      continue;
    }
    sections_[read.set] = SectionKeys{true, std::move(keys)};
  }
  if (!missing.empty()) {
    // One note for them all: "las secciones EMPLEADOS, UNIDADES y ACTIVIDADES".
    std::string list(missing.front());
    for (std::size_t i = 1; i < missing.size(); ++i) {
      list += (i + 1 == missing.size() ? " y " : ", ") + std::string(missing[i]);
    }
    const bool one = missing.size() == 1;
    // Goes in front of any notes on unreadable sections added during the loop.
    notes_.insert(notes_.begin(), "El archivo de Aulexa no tiene " +
                                      std::string(one ? "la sección " : "las secciones ") + list +
                                      ": no se ha comprobado lo escrito contra " +
                                      (one ? "ella." : "ellas."));
  }
}

bool PlatformKeys::Lacks(Key key, std::string_view value) const {
  const SectionKeys& section = sections_[static_cast<std::size_t>(key)];
  if (!section.checked) return false;
  value = Trimmed(value);
  // An empty value names nothing and is not counted as lacking.
  return !value.empty() && !section.keys.Contains(value);
}

bool PlatformKeys::LacksSubject(std::string_view ofertamatrig, std::string_view materiaomg) const {
  const SectionKeys& section = sections_[kSubjects];
  if (!section.checked) return false;
  ofertamatrig = Trimmed(ofertamatrig);
  materiaomg = Trimmed(materiaomg);
  return !ofertamatrig.empty() && !materiaomg.empty() &&
         !section.keys.Contains(ofertamatrig, materiaomg);
}

// True also for a unit the file has under another course: with unit 12 only in course 7, asking
// for 12 in course 8 gives true, while Lacks for 12 alone gives false.
bool PlatformKeys::LacksUnitInCourse(std::string_view unidad, std::string_view ofertamatrig) const {
  const SectionKeys& section = sections_[static_cast<std::size_t>(Key::kUnidad)];
  if (!section.checked) return false;
  unidad = Trimmed(unidad);
  ofertamatrig = Trimmed(ofertamatrig);
  return !unidad.empty() && !ofertamatrig.empty() && !section.keys.Contains(unidad, ofertamatrig);
}

std::string_view PlatformKeys::SectionName(Key key) {
  switch (key) {
    case Key::kEmpleado:
      return sections::kEmpleados.name;
    case Key::kDependencia:
      return sections::kDependencias.name;
    case Key::kUnidad:
      return sections::kUnidades.name;
    case Key::kTramo:
      return sections::kTramos.name;
    case Key::kActividad:
      return sections::kActividades.name;
  }
  return {};
}

std::string_view PlatformKeys::FieldName(Key key) {
  switch (key) {
    case Key::kEmpleado:
      // Indexed by the same constant the constructor reads the key with, so a warning names the
      // field that was really compared.
      return sections::empleado::kNames[sections::empleado::kClave];
    case Key::kDependencia:
      return sections::dependencia::kNames[sections::dependencia::kClave];
    case Key::kUnidad:
      return sections::unidad::kNames[sections::unidad::kClave];
    case Key::kTramo:
      return sections::tramo::kNames[sections::tramo::kClave];
    case Key::kActividad:
      return sections::actividad::kNames[sections::actividad::kClave];
  }
  return {};
}

}  // namespace tha
