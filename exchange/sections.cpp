/*
 * Puts the fields of an exchange record where its section's steps read them, and refuses a record
 * whose names contradict its positions. ArrangeSectionFields decides for one record, and
 * ForEachReadRecord feeds it the records a section reads. ReadSectionFields collects the arranged
 * lists, while CheckSectionFields makes the same walk only to find errors and unusual orders, so
 * both apply the same rules.
 */
#include "exchange/sections.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tha {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// An absent attribute and a null node both give an empty name, which the callers treat as no name.
// The view points into the document's own text and does not outlive it.
std::string_view FieldName(pugi::xml_node field) {
  return field.attribute("nombre_dato").as_string();
}

std::string NameList(const NodeList& fields) {
  std::string list;
  for (const pugi::xml_node field : fields) {
    if (!list.empty()) list += ", ";
    const std::string_view name = FieldName(field);
    list += name.empty() ? std::string_view("(sin nombre)") : name;
  }
  return list;
}

std::string ReadNameList(const Section& section) {
  std::string list;
  for (const std::string_view name : section.field_names) {
    if (name.empty()) continue;
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// `position` must lie within both `fields` and the section's `field_names`, since it indexes both.
// The expected name is empty at a position no step reads, and the message then speaks of another
// field.
[[noreturn]] void RefuseMisplacedName(const Section& section, const NodeList& fields,
                                      std::size_t record_number, std::size_t position) {
  throw FieldOrderError(
      "sección " + std::string(section.name) + ", registro " + std::to_string(record_number) +
      ": el campo número " + std::to_string(position + 1) + " se llama " +
      std::string(FieldName(fields[position])) + " donde se espera " +
      (section.field_names[position].empty() ? std::string("otro campo")
                                             : std::string(section.field_names[position])) +
      ", y el registro no trae una vez cada uno " +
      "de los campos que se leen (" + ReadNameList(section) + "), así que no se sabe dónde " +
      "está cada dato. Nombres del registro, en su orden: " + NameList(fields) +
      ". No se ha modificado ninguna tabla.");
}

}  // namespace

void ArrangeSectionFields(const Section& section, NodeList& fields, std::size_t record_number,
                          FieldOrder* order) {
  const std::span<const std::string_view> names = section.field_names;
  if (names.size() > kMostFieldsRead) throw std::logic_error("too many fields read in a section");
  // One walk over the record: where each read name stands, kNone for none, kTwice for more than
  // one place. Each field's name is looked up once; a large school has many thousand records.
  constexpr std::size_t kTwice = kNone - 1;
  std::array<std::size_t, kMostFieldsRead> at;
  at.fill(kNone);
  // The read name a position holds, where it holds another than the one it is read for.
  std::size_t misplaced = kNone;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view name = FieldName(fields[i]);
    if (name.empty()) continue;
    // Most records hold each name at its own position: that one first. Read names are distinct.
    if (i < names.size() && names[i] == name) {
      // A third occurrence leaves kTwice in place, as the entry is no longer kNone.
      at[i] = at[i] == kNone ? i : kTwice;
      continue;
    }
    for (std::size_t p = 0; p < names.size(); ++p) {
      if (names[p] != name) continue;
      at[p] = at[p] == kNone ? i : kTwice;
      // Only the first such position is kept, for the message. With names {A, B}, the record {A,
      // A} marks A twice and sets this to 1, so it is refused; {A, B, A} repeats A past the names
      // read, sets nothing and is read by position.
      if (i != p && i < names.size() && misplaced == kNone) misplaced = i;
      break;
    }
  }

  bool complete = true;
  bool usual = true;
  for (std::size_t p = 0; p < names.size(); ++p) {
    if (names[p].empty()) continue;
    complete = complete && at[p] != kNone && at[p] != kTwice;
    usual = usual && at[p] == p;
  }
  if (complete) {
    if (order != nullptr) *order = usual ? FieldOrder::kByName : FieldOrder::kByNameReordered;
    if (usual) return;
    // Filled apart from `fields`, whose entries are still being read. With names {A, B} and the
    // record {B, A}, `at` is {1, 0}, so the new list takes field 1 and then field 0.
    NodeList by_name(names.size());
    for (std::size_t p = 0; p < names.size(); ++p) {
      if (!names[p].empty()) by_name[p] = fields[at[p]];
    }
    fields = std::move(by_name);
    return;
  }
  if (misplaced != kNone) RefuseMisplacedName(section, fields, record_number, misplaced);
  if (order != nullptr) *order = FieldOrder::kByPosition;
}

namespace {

// Walks the records of a section that its steps read, with their fields arranged. The list of
// fields is refilled from record to record.
template <typename Visit>
void ForEachReadRecord(const ExchangeDocument& document, const Section& section, Visit visit) {
  const NodeList records = SectionRecords(document, section);
  NodeList fields;
  for (std::size_t i = 0; i < records.size(); ++i) {
    RecordFields(records[i], fields);
    if (!section.every_record_read && fields.size() < 2) continue;
    FieldOrder order = FieldOrder::kByPosition;
    // i + 1 counts the skipped records too, so an error gives the record's place in the whole
    // section.
    ArrangeSectionFields(section, fields, i + 1, &order);
    visit(fields, order);
  }
}

}  // namespace

std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section) {
  bool reordered = false;
  return ReadSectionFields(document, section, reordered);
}

std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section,
                                        bool& reordered) {
  std::vector<NodeList> read;
  ForEachReadRecord(document, section, [&](const NodeList& fields, FieldOrder order) {
    // Only ever set to true: a caller that passes in true gets true back.
    reordered = reordered || order == FieldOrder::kByNameReordered;
    // Stored as a copy, because `fields` is refilled for the next record.
    read.push_back(fields);
  });
  return read;
}

std::vector<std::string_view> CheckSectionFields(const ExchangeDocument& document,
                                                 std::span<const Section* const> sections) {
  std::vector<std::string_view> reordered;
  for (const Section* section : sections) {
    bool seen = false;
    ForEachReadRecord(document, *section, [&](const NodeList&, FieldOrder order) {
      seen = seen || order == FieldOrder::kByNameReordered;
    });
    // The view shares the storage behind the section's name, which must outlive the result.
    if (seen) reordered.push_back(section->name);
  }
  return reordered;
}

}  // namespace tha
