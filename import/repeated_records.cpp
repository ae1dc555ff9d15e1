/*
 * Finds the records of one section that repeat an earlier one, takes them out of the vector in
 * place, and gathers what the report says about them. LeaveOutRepeatedRecords hashes each record's
 * key and looks up the first record with that key. It then walks the chain of differing records
 * behind that first one: a full match makes the new record a copy, no match adds it to the chain
 * as a difference. Indices into the vector tie these structures together, so the vector is
 * compacted only after the whole pass. AddRepeatedRecordWarnings later turns the result into
 * Spanish report lines.
 */
#include "import/repeated_records.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "import/step_support.h"
#include "containers/hashed_places.h"
#include "text/text_encoding.h"

namespace tha {

namespace {

constexpr std::size_t kNone = HashedPlaces::kNone;
constexpr std::size_t kKeysShown = 3;

// The steps read a record with two or more fields, whatever the section.
bool IsRead(const NodeList& fields) { return fields.size() >= 2; }

// A field's text as the steps read it, trimmed; two records' texts are compared with one scratch
// string each.
struct FieldTexts {
  std::string scratch[2];

  bool Same(const NodeList& a, const NodeList& b, std::size_t position) {
    return FieldTextView(a, position, scratch[0]) == FieldTextView(b, position, scratch[1]);
  }
};

// A position with an empty name, such as the first one of ACTIVIDADES, is never compared: two
// records that differ only there still count as copies.
bool IsReadField(const Section& section, std::size_t position) {
  return !section.field_names[position].empty();
}

// The field names go in as they are; only the values are converted from Windows-1252, so the
// result can go straight into a UTF-8 warning.
std::string DescribedKey(const Section& section, const NodeList& fields) {
  std::string text;
  std::string scratch;
  for (const std::size_t position : section.key_fields) {
    if (!text.empty()) text += " y ";
    text.append(section.field_names[position]).append(" ");
    AppendCp1252AsUtf8(text, FieldTextView(fields, position, scratch));
  }
  return text;
}

// Lists only the fields the steps read, each with both values, the first record's before the later
// one's.
std::vector<std::string> DifferingFields(const Section& section, const NodeList& first,
                                         const NodeList& later) {
  std::vector<std::string> fields;
  for (std::size_t p = 0; p < section.field_names.size(); ++p) {
    if (!IsReadField(section, p)) continue;
    const std::string was = FieldText(first, p);
    const std::string is = FieldText(later, p);
    if (was == is) continue;
    fields.push_back(std::string(section.field_names[p]) + " (" + Quoted(was) + " y " +
                     Quoted(is) + ")");
  }
  return fields;
}

// The key's hash, or nothing when a field of the key is blank: such a record names nothing.
std::optional<std::uint64_t> KeyHash(const Section& section, const NodeList& fields,
                                     std::string& scratch) {
  std::uint64_t hash = 0;
  for (const std::size_t position : section.key_fields) {
    const std::string_view text = FieldTextView(fields, position, scratch);
    if (text.empty()) return std::nullopt;
    // Multiplying after each field makes the order of the key's fields count. Different keys may
    // still share a hash, so a caller has to compare the fields themselves before treating two
    // keys as equal.
    hash = (hash ^ std::hash<std::string_view>{}(text)) * 0x9E3779B97F4A7C15ull;
  }
  return hash;
}

// Names at most `shown` keys but passes on the full count as well. Two occurrences are what a
// repeat implies, so a number is added only from three on: "X_TRAMO 12 (3 veces)".
std::string KeyList(const std::vector<RepeatedRecords::Copy>& copies, std::size_t shown) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < copies.size() && i < shown; ++i) {
    const RepeatedRecords::Copy& copy = copies[i];
    keys.push_back(copy.times > 2 ? copy.key + " (" + std::to_string(copy.times) + " veces)"
                                  : copy.key);
  }
  return FirstValues(keys, copies.size(), shown, "; ");
}

}  // namespace

RepeatedRecords LeaveOutRepeatedRecords(const Section& section, std::vector<NodeList>& records) {
  RepeatedRecords repeated;
  // Without key fields KeyHash would return 0 for every record and same_in would find them all
  // equal, putting unrelated records in one chain.
  if (section.key_fields.empty()) return repeated;
  FieldTexts texts;
  const auto same_in = [&](const auto& positions, const NodeList& a, const NodeList& b) {
    for (const std::size_t p : positions) {
      if (!texts.Same(a, b, p)) return false;
    }
    return true;
  };
  const auto same_record = [&](const NodeList& a, const NodeList& b) {
    for (std::size_t p = 0; p < section.field_names.size(); ++p) {
      if (IsReadField(section, p) && !texts.Same(a, b, p)) return false;
    }
    return true;
  };

  // The first record read with each key; the later ones with that key, as a chain from it. Both
  // are rare, so the chain and the copies' places are made only when one comes.
  HashedPlaces first_with_key;
  first_with_key.Reserve(records.size());
  std::vector<std::size_t> next_with_key;
  std::unordered_map<std::size_t, std::size_t> copy_of_record;  // a record's place in `copies`
  std::vector<bool> left_out;
  std::string scratch;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const NodeList& fields = records[i];
    if (!IsRead(fields)) continue;
    const std::optional<std::uint64_t> hash = KeyHash(section, fields, scratch);
    // A record with a blank key field, like one that fails the record test, is neither a copy nor
    // an original; it stays in the vector.
    if (!hash) continue;
    // The comparison runs against the earlier record at place k, so two keys that merely share a
    // hash stay apart. When the key is already there, `first` is the index of the earliest record
    // with it.
    const auto [first, added] = first_with_key.FindOrAdd(*hash, i, [&](std::size_t k) {
      return same_in(section.key_fields, records[k], fields);
    });
    if (added) continue;

    std::size_t last = first;
    std::size_t original = kNone;
    // Say records 0, 3, 5 and 7 share a key and read A, B, B, A. Record 3 differs from 0 and is
    // linked behind it; 5 matches 3 and 7 matches 0, so both are left out. Comparing with the
    // first record alone would miss that 5 repeats 3. An empty next_with_key means no key has a
    // second record yet, so the walk ends at once.
    for (std::size_t k = first; k != kNone; k = next_with_key.empty() ? kNone : next_with_key[k]) {
      if (same_record(records[k], fields)) {
        original = k;
        break;
      }
      last = k;
    }
    if (original != kNone) {
      if (left_out.empty()) left_out.resize(records.size());
      left_out[i] = true;
      ++repeated.left_out;
      // The copies' size before the push is the place the new entry will take. The count starts at
      // 2, the original and this copy; each further copy of the same original adds one.
      const auto [place, is_new] = copy_of_record.try_emplace(original, repeated.copies.size());
      if (is_new) {
        repeated.copies.push_back({DescribedKey(section, records[original]), 2});
      } else {
        ++repeated.copies[place->second].times;
      }
      continue;
    }
    if (next_with_key.empty()) next_with_key.assign(records.size(), kNone);
    next_with_key[last] = i;
    // The difference is told against the first record with the key, even when the chain already
    // holds others. A later copy of this record adds no second difference.
    repeated.differences.push_back(
        {DescribedKey(section, fields), DifferingFields(section, records[first], fields)});
  }

  // Kept records slide down over the gaps in their original order. The test also guards left_out,
  // which has no elements until a copy is found. Skipping kept == i avoids moving a record onto
  // itself.
  if (repeated.left_out > 0) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (left_out[i]) continue;
      if (kept != i) records[kept] = std::move(records[i]);
      ++kept;
    }
    records.resize(kept);
  }
  return repeated;
}

std::vector<NodeList> ReadSectionOnce(const ExchangeDocument& document, const Section& section) {
  std::vector<NodeList> records = ReadSectionFields(document, section);
  // The returned account of repeats is dropped here. A caller that wants the warnings has to call
  // LeaveOutRepeatedRecords itself and keep its result.
  LeaveOutRepeatedRecords(section, records);
  return records;
}

void AddRepeatedRecordWarnings(const Section& section, const RepeatedRecords& repeated,
                               std::vector<Warning>& warnings) {
  const std::string name(section.name);
  if (!repeated.copies.empty()) {
    // Counts distinct repeated records, not the copies left out: one record present three times
    // counts as 1 here.
    const std::size_t count = repeated.copies.size();
    const std::string head = name + ": " +
                             CountText(count, "registro repetido", "registros repetidos") +
                             (count == 1 ? ", leído una vez: " : ", leídos una vez: ");
    const std::string every = head + KeyList(repeated.copies, count) + ".";
    std::string brief = head + KeyList(repeated.copies, kKeysShown) + ".";
    // When the short list already names every key, the two texts are equal and the brief one is
    // left empty.
    if (brief == every) brief.clear();
    warnings.push_back({WarningKind::kRecordsRepeated, every, {}, std::move(brief)});
  }
  // One warning for each differing record: three different records with one key give two warnings,
  // both against the first.
  for (const RepeatedRecords::Difference& difference : repeated.differences) {
    std::string fields;
    for (const std::string& field : difference.fields) {
      fields += (fields.empty() ? "" : ", ") + field;
    }
    warnings.push_back(
        {WarningKind::kRecordsDiffering,
         name + ": dos registros con " + difference.key + " difieren en " + fields +
             "; se leen los dos. Una clave de Aulexa nombra una sola cosa: revise esos registros "
             "en Aulexa.",
         name + " " + difference.key,
         {}});
  }
}

}  // namespace tha
