#include "exchange/sections.h"

#include <algorithm>
#include <array>

namespace tha {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kMostFieldsRead = 8;

constexpr bool FitsArrangement() {
  for (const Section* section : sections::kAll) {
    if (section->field_names.size() > kMostFieldsRead) return false;
  }
  return true;
}
static_assert(FitsArrangement());

std::string_view FieldName(pugi::xml_node field) {
  return field.attribute("nombre_dato").as_string();
}

bool IsReadName(const Section& section, std::string_view name) {
  return !name.empty() && std::find(section.field_names.begin(), section.field_names.end(),
                                    name) != section.field_names.end();
}

// Where the record holds the field of that name: its one position, or kNone when the record holds
// it none or several times.
std::size_t OnlyPositionOf(const NodeList& fields, std::string_view name) {
  std::size_t at = kNone;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (FieldName(fields[i]) != name) continue;
    if (at != kNone) return kNone;
    at = i;
  }
  return at;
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

[[noreturn]] void RefuseMisplacedName(const Section& section, const NodeList& fields,
                                      std::size_t record_number, std::size_t position) {
  throw FieldOrderError(
      "sección " + std::string(section.name) + ", registro " + std::to_string(record_number) +
      ": el campo número " + std::to_string(position + 1) + " se llama " +
      std::string(FieldName(fields[position])) + " donde se espera " +
      std::string(section.field_names[position]) + ", y el registro no trae una vez cada uno " +
      "de los campos que se leen (" + ReadNameList(section) + "), así que no se sabe dónde " +
      "está cada dato. Nombres del registro, en su orden: " + NameList(fields) +
      ". No se ha modificado ninguna tabla.");
}

}  // namespace

void ArrangeSectionFields(const Section& section, NodeList& fields, std::size_t record_number,
                          FieldOrder* order) {
  const std::span<const std::string_view> names = section.field_names;
  bool usual = true;
  bool complete = true;
  std::array<pugi::xml_node, kMostFieldsRead> by_name{};
  for (std::size_t p = 0; p < names.size() && complete; ++p) {
    if (names[p].empty()) continue;
    const std::size_t at = OnlyPositionOf(fields, names[p]);
    complete = at != kNone;
    if (!complete) break;
    by_name[p] = fields[at];
    usual = usual && at == p;
  }
  if (complete) {
    if (order != nullptr) *order = usual ? FieldOrder::kByName : FieldOrder::kByNameReordered;
    if (!usual) fields.assign(by_name.begin(), by_name.begin() + names.size());
    return;
  }
  const std::size_t read = std::min(names.size(), fields.size());
  for (std::size_t p = 0; p < read; ++p) {
    const std::string_view name = FieldName(fields[p]);
    if (name != names[p] && IsReadName(section, name)) {
      RefuseMisplacedName(section, fields, record_number, p);
    }
  }
  if (order != nullptr) *order = FieldOrder::kByPosition;
}

namespace {

// Walks the records of a section that its steps read, with their fields arranged.
template <typename Visit>
void ForEachReadRecord(const ExchangeDocument& document, const Section& section, Visit visit) {
  const NodeList records = SectionRecords(document, section);
  for (std::size_t i = 0; i < records.size(); ++i) {
    NodeList fields = RecordFields(records[i]);
    if (!section.every_record_read && fields.size() < 2) continue;
    FieldOrder order = FieldOrder::kByPosition;
    ArrangeSectionFields(section, fields, i + 1, &order);
    visit(std::move(fields), order);
  }
}

}  // namespace

std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section) {
  std::vector<NodeList> read;
  ForEachReadRecord(document, section,
                    [&](NodeList fields, FieldOrder) { read.push_back(std::move(fields)); });
  return read;
}

std::vector<std::string_view> CheckSectionFields(const ExchangeDocument& document) {
  std::vector<std::string_view> reordered;
  for (const Section* section : sections::kAll) {
    bool seen = false;
    ForEachReadRecord(document, *section, [&](const NodeList&, FieldOrder order) {
      seen = seen || order == FieldOrder::kByNameReordered;
    });
    if (seen) reordered.push_back(section->name);
  }
  return reordered;
}

}  // namespace tha
