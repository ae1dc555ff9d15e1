// A section of the platform's file, and how a record's fields are found in it: by their
// `nombre_dato` when the record names each field the steps read exactly once, by their position
// otherwise. A field the position would take that carries the name of another field read there is
// refused: the platform's regional variants order fields differently, and a guess there would
// quietly put a subject's name where its key belongs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_document.h"

namespace tha {

struct Section {
  std::string_view name;  // the section's `seq`, as messages name it
  std::string_view path;  // the location path of its records
  // The names of the fields the steps read, at the position each has in the usual order; empty
  // where no step reads a field.
  std::span<const std::string_view> field_names;
  // The positions of the fields that together name one record: the platform's key.
  std::span<const std::size_t> key_fields;
  // Whether some step reads every record, whatever its number of fields (the template dialog);
  // otherwise the steps read only the records with two fields or more.
  bool every_record_read = false;
};

// A record's fields are arranged in a small array: no section reads more than this many.
inline constexpr std::size_t kMostFieldsRead = 8;

// How a record's fields were found.
enum class FieldOrder {
  kByPosition,       // the names are missing, incomplete or unknown: read as they stand
  kByName,           // named, and in the usual order
  kByNameReordered,  // named, in another order
};

// A name in a place where another field of the section is expected, without the full set of names
// that would say where each field is. what() (UTF-8) names the section, the record and the order of
// the names found.
class FieldOrderError : public ExchangeError {
 public:
  using ExchangeError::ExchangeError;
};

// Arranges a record's `dato` children as the steps read them: position p then holds the field the
// section's steps read at p (found by its name when the record names them all once, and then
// FieldText(fields, p) reads it; positions no step reads hold no node). `record_number` counts the
// section's records from 1, for the error. Throws FieldOrderError.
void ArrangeSectionFields(const Section& section, NodeList& fields, std::size_t record_number,
                          FieldOrder* order = nullptr);

// The records of a section, in document order; empty when the section does not occur.
inline NodeList SectionRecords(const ExchangeDocument& document, const Section& section) {
  return SectionRecords(document, section.path);
}

// The fields of every record of a section that its steps read (all of them, or those that pass the
// record test), in document order, as ArrangeSectionFields gives them.
std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section);
// The same, telling through `reordered` whether a record was read by name in an order other than
// the usual one.
std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section,
                                        bool& reordered);

// Checks every record the steps will read, before any of them runs, and returns the names of the
// sections read by name in an order other than the usual one. Throws FieldOrderError.
std::vector<std::string_view> CheckSectionFields(const ExchangeDocument& document,
                                                 std::span<const Section* const> sections);

}  // namespace tha
