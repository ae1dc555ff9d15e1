// Numbers and logicals: the one parser of their text that reading and writing share, and a
// field of the current row read as a whole number, a decimal or a logical, with the message that
// names the damage when it holds none.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbase/dbase.h"
#include "dbase/dbase_format.h"
#include "dbase/dbase_table.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase {

// ---- Numbers and logicals as text ----

namespace detail {

namespace {

// Drops one leading '+'; false when it is all there is or another sign follows it.
bool DropPlus(std::string_view& text) {
  // std::from_chars accepts a leading '-' but no '+', so the plus is removed here. Without the
  // last test "+-5" would lose its plus and read as -5. Text with no plus, the empty text
  // included, passes unchanged and is left for from_chars to judge.
  if (text.empty() || text.front() != '+') return true;
  text.remove_prefix(1);
  return !text.empty() && text.front() != '-' && text.front() != '+';
}

}  // namespace

template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view text) {
  if (!DropPlus(text)) return std::nullopt;
  Integer value = 0;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(text.data(), last, value);
  // from_chars stops at the first character it cannot use, so the end must be checked too: "12a"
  // parses as 12 but stops one short of `last`. A value too large for `Integer` comes back as an
  // error, not wrapped.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// The template's body is in this file, so the two types that other files may use are instantiated
// here.
template std::optional<std::int32_t> WholeNumber(std::string_view);
template std::optional<std::int64_t> WholeNumber(std::string_view);

std::optional<double> DecimalNumber(std::string_view text) {
  if (!DropPlus(text)) return std::nullopt;
  double value = 0;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<bool> LogicalValue(std::string_view text) {
  // Besides the two words, only one-letter texts get through, so the first letter settles the
  // value: "Y" is true, while "Yes" is refused. An empty text is refused here too, before front()
  // is called on it.
  if (text.size() != 1 && !EqualIgnoringAsciiCase(text, "TRUE") &&
      !EqualIgnoringAsciiCase(text, "FALSE")) {
    return std::nullopt;
  }
  switch (text.front()) {
    case 'T': case 't': case 'Y': case 'y':
      return true;
    case 'F': case 'f': case 'N': case 'n':
      return false;
    default:
      return std::nullopt;
  }
}

std::optional<std::int32_t> WholeNumberInText(std::string_view text) {
  return WholeNumber<std::int32_t>(TrimControl(text));
}

std::optional<double> FiniteNumberInText(std::string_view text) {
  const std::optional<double> number = DecimalNumber(TrimControl(text));
  // from_chars also reads "inf" and "nan", which DecimalNumber lets through and this conversion
  // does not.
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<bool> LogicalInText(std::string_view text) {
  text = TrimControl(text);
  // LogicalValue refuses an empty text, so a blank has to be answered before it is called.
  if (text.empty()) return false;
  return LogicalValue(text);
}

}  // namespace detail

namespace {

[[noreturn]] void ThrowNotWhole(std::string_view text) {
  throw ConversionError("'" + Cp1252ToUtf8(text) + "' no es un valor entero válido");
}

}  // namespace

std::int32_t ParseWholeNumber(std::string_view text) {
  if (auto value = detail::WholeNumberInText(text)) return *value;
  ThrowNotWhole(text);
}

// ---- A field read as one ----

// A field of a record read as a whole number of 32 bits: nothing when blank. Any other value
// that is not one is a damaged table, not a number to guess.
std::optional<std::int32_t> Table::Impl::WholeValue(std::string_view record, std::size_t index,
                                                    std::size_t row) const {
  const Field& field = header.fields[index];
  // Tries the stored digits first, which avoids building a Value. Anything PlainWholeNumber does
  // not take, such as a blank, goes on to the full decoding below.
  if (IsNumeric(field)) {
    if (auto whole = detail::PlainWholeNumber(Raw(record, field))) return *whole;
  }
  const Value value = Decode(record, index);
  switch (value.kind) {
    case Value::Kind::kNull:
      return std::nullopt;
    case Value::Kind::kInteger:
      if (value.integer >= INT32_MIN && value.integer <= INT32_MAX) {
        return static_cast<std::int32_t>(value.integer);
      }
      break;
    case Value::Kind::kNumber:
      // 12.0 gives 12, while 12.5 falls through to the error. NaN fails the comparison with its
      // own floor. The range is tested before the cast because converting an out-of-range double
      // to an integer is undefined; both limits are exact as doubles.
      if (value.number == std::floor(value.number) && value.number >= INT32_MIN &&
          value.number <= INT32_MAX) {
        return static_cast<std::int32_t>(value.number);
      }
      break;
    case Value::Kind::kText:
      // Blank text is the absence of a value, not damage, so it is tested before the parser, which
      // would refuse it.
      if (IsBlank(value.text)) return std::nullopt;
      if (auto whole = detail::WholeNumberInText(value.text)) return *whole;
      break;
    default:
      break;
  }
  ThrowNotOfKind(record, index, row, value, "un número entero");
}

void Table::Impl::ThrowNotOfKind(std::string_view record, std::size_t index, std::size_t row,
                                 const Value& value, std::string_view kind) const {
  const Field& field = header.fields[index];
  // The text as stored where the field holds text; the value otherwise.
  const bool textual = field.codec->type == 'C' || field.codec->type == 'N' ||
                       field.codec->type == 'F';
  std::string shown;
  // A field with a null bit is shown through its decoded value even when it is textual. The raw
  // bytes go through the table's map, so that the message shows them in the same characters as
  // other text.
  if (textual && field.null_bit < 0) {
    detail::AppendAsCp1252(shown, TrimControl(Raw(record, field)), text_map);
  } else {
    shown = ValueText(value);
  }
  // Row 0 stands for no row number, and the message then leaves the row out.
  const std::string where = row > 0 ? " de la fila " + std::to_string(row) : std::string();
  ThrowReadError("La tabla " + Name() + " está dañada: el campo '" +
                 Cp1252ToUtf8(field.info.name) + "'" + where + " tiene '" +
                 Cp1252ToUtf8(shown) + "', que no es " + std::string(kind));
}

// The three readers by name look the field up on every call and hand its position to the reader by
// index, so a loop over many rows does less work by finding the index once.
std::int32_t Table::AsInteger(std::string_view field) const { return IntegerAt(FieldIndex(field)); }
double Table::AsFloat(std::string_view field) const { return FloatAt(FieldIndex(field)); }
bool Table::AsLogical(std::string_view field) const { return LogicalAt(FieldIndex(field)); }

std::int32_t Table::IntegerAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  // A blank field becomes 0 here and cannot be told from a stored zero; WholeNumberAt keeps the
  // difference. RequireField comes first because WholeValue indexes the field list without a
  // check.
  return impl_->WholeValue(impl_->CurrentRecord(), field_index, impl_->RowNumber()).value_or(0);
}

std::optional<std::int32_t> Table::WholeNumberAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  return impl_->WholeValue(impl_->CurrentRecord(), field_index, impl_->RowNumber());
}

// Null and blank text read as 0. Text must parse completely as a finite number, and a kind with no
// case here, such as a logical, ends in the error instead of being converted.
double Table::FloatAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  const std::string_view record = impl_->CurrentRecord();
  const Value value = impl_->Decode(record, field_index);
  switch (value.kind) {
    case Value::Kind::kNull:
      return 0;
    case Value::Kind::kInteger:
      return static_cast<double>(value.integer);
    case Value::Kind::kNumber:
      return value.number;
    case Value::Kind::kText:
      if (IsBlank(value.text)) return 0;
      if (auto number = detail::FiniteNumberInText(value.text)) return *number;
      break;
    default:
      break;
  }
  impl_->ThrowNotOfKind(record, field_index, impl_->RowNumber(), value,
                        "un valor de coma flotante válido");
}

bool Table::LogicalAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  const std::string_view record = impl_->CurrentRecord();
  const Value value = impl_->Decode(record, field_index);
  switch (value.kind) {
    case Value::Kind::kNull:
      return false;
    case Value::Kind::kLogical:
      return value.logical;
    case Value::Kind::kInteger:
      return value.integer != 0;
    case Value::Kind::kNumber:
      return value.number != 0;
    case Value::Kind::kText:
      // Blank text needs no case of its own, since LogicalInText already answers false for it.
      // Numbers count as true when they are not zero.
      if (auto logical = detail::LogicalInText(value.text)) return *logical;
      break;
    default:
      break;
  }
  impl_->ThrowNotOfKind(record, field_index, impl_->RowNumber(), value, "un valor lógico válido");
}

}  // namespace tha::dbase
