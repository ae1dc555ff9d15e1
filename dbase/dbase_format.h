// The inside of the dBase layer: the parsers of numbers and logicals, the per-type field codecs,
// the dialects, and the header with its field descriptors. Private to dbase/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dbase/dbase.h"
#include "dbase/dbase_codepages.h"

namespace tha::dbase::detail {

// ---- Numbers and logicals as text: one parser each, for reading and for writing ----

// A whole number's text: an optional sign and decimal digits that fit in `Integer`, nothing
// around them. A '+' is dropped, and no sign may follow it. Defined for 32 and 64 bits.
template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view text);

// A decimal number's text under the same sign rule: what std::from_chars reads as a double,
// infinities and NaN included.
std::optional<double> DecimalNumber(std::string_view text);

// A logical's text: a letter T or Y (true), F or N (false), in either case, or the words TRUE and
// FALSE in any case.
std::optional<bool> LogicalValue(std::string_view text);

// A text as the program's conversions read it, when a number or a logical is read from a text or
// set from one: characters of code 32 or below around it do not count, a decimal must be finite,
// and a blank logical is false.
std::optional<std::int32_t> WholeNumberInText(std::string_view text);
std::optional<double> FiniteNumberInText(std::string_view text);
std::optional<bool> LogicalInText(std::string_view text);

// ---- Field codecs: one per type letter, for both directions ----

// Decodes the bytes of one field. `map` translates text into Windows-1252 (null: already is).
using DecodeFunction = Value (*)(std::string_view raw, const TextMap* map);

// A value on its way into a field: what one of the table's setters was given.
using NewValue = std::variant<std::string_view, std::int64_t, double, bool>;

// What writing a value into a field came to.
struct Encoded {
  enum class Outcome { kWritten, kDoesNotFit, kNotAccepted };
  Outcome outcome = Outcome::kWritten;
  std::string shown;  // kDoesNotFit: the value as the message shows it (UTF-8)
};

// Encodes a value into the bytes of one field of a new row; `decimals` is the field's. A text the
// type cannot take as its kind of value throws ConversionError.
using EncodeFunction = Encoded (*)(std::span<char> slot, int decimals, const NewValue& value);

struct Codec {
  char type;
  std::size_t length;  // the only length the type allows; 0 for any
  char blank;          // the byte a new row's field is filled with
  DecodeFunction decode;  // null for a type the layer does not read
  EncodeFunction encode;  // null where the layer does not write the type
};

// ---- Dialects: what tells dBase III/IV, dBase 7 and FoxPro files apart ----

struct Dialect {
  const char* name;
  std::size_t header_size;       // bytes before the first field descriptor
  std::size_t descriptor_size;   // bytes per field descriptor
  std::size_t name_size;         // bytes of a descriptor's name
  std::size_t type_offset;       // the type letter
  std::size_t length_offset;     // the length, then the decimals
  std::size_t flags_offset;      // 0 when descriptors carry no flags
  std::size_t driver_name_size;  // the language driver's name after the fixed header; 0: none
  std::size_t max_name_length;   // for creating
  std::span<const Codec> codecs;  // looked up before the common ones
};

const Dialect& DbaseIII();
const Dialect& Dbase7();
const Dialect& VisualFoxPro();

// The dialect of a version byte, or null for a file that is no dBase table.
const Dialect* DialectOfVersion(unsigned char version);

// The codec of a type letter in a dialect; for types nobody knows, one that neither reads nor
// writes.
const Codec& FindCodec(const Dialect& dialect, char type);

// A text field's bytes without the blanks and NULs that fill it up.
std::string_view StoredText(std::string_view raw);

// The whole number a numeric field's bytes hold when they are decimal digits with a sign at most,
// that fit in 32 bits: the value DecodeNumeric gives, without building it. Nothing for any other
// bytes, which go through DecodeNumeric.
std::optional<std::int32_t> PlainWholeNumber(std::string_view raw);

// ---- The header ----

// A field of an open table.
struct Field {
  FieldInfo info;
  std::size_t offset = 0;  // within the record, after the deletion flag
  const Codec* codec = nullptr;
  int null_bit = -1;       // Visual FoxPro: the field's bit in _NullFlags, or -1
};

struct Header {
  unsigned char version = 0;
  const Dialect* dialect = nullptr;
  std::uint32_t record_count = 0;
  std::size_t header_length = 0;
  std::size_t record_length = 0;
  unsigned char language_driver = 0;
  std::string language_driver_name;  // dBase 7 only
  std::vector<Field> fields;         // the visible fields, in file order
  std::size_t null_flags_offset = 0;  // Visual FoxPro's hidden _NullFlags field
  std::size_t null_flags_length = 0;  // 0 when the table has none
};

// The reason a file is not a table the layer reads; the caller adds the file's name.
class CorruptTable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses and checks the header and the descriptors against the whole file's bytes: everything
// the records need (record length, count, field offsets) is within the file afterwards.
Header ParseHeader(std::string_view file);
// The same from the file's first bytes, at least kLongestHeader of them or the whole file, and
// the file's size.
inline constexpr std::size_t kLongestHeader = 0xFFFF;
Header ParseHeader(std::string_view head, std::uint64_t file_size);

// The header offsets that a table's appends update.
inline constexpr std::size_t kDateOffset = 1;         // year - 1900, month, day
inline constexpr std::size_t kRecordCountOffset = 4;  // 32-bit little-endian
inline constexpr char kHeaderTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr unsigned char kWindowsAnsiDriver = 0x03;

// The header of a new empty table: descriptors, terminator, date of today, no records. Throws
// std::invalid_argument with the reason when the fields cannot make a table.
std::string BuildHeader(const std::vector<FieldSpec>& fields, Level level);

// Today's date and `record_count`, as bytes 1 to 7 of a header.
std::string DateAndCount(std::uint32_t record_count);

std::uint32_t ReadLittle32(std::string_view bytes, std::size_t offset);

// A number as text: decimal digits, without decimals when whole, at most 15 significant digits.
std::string NumberText(double value);

}  // namespace tha::dbase::detail
