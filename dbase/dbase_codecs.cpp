// The field codecs, one small function per type letter and direction, and the dialects that
// choose among them. The text of numbers and logicals is parsed in dbase_coercion.cpp.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dbase/dbase_format.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase::detail {

namespace {

// ---- Helpers ----

std::string_view TrimRight(std::string_view raw) {
  // A wide field mostly ends in blanks: eight bytes at a time while each is a blank or a zero
  // (no bit set in any of them but the blank's).
  std::size_t size = raw.size();
  for (std::uint64_t word = 0; size >= 8; size -= 8) {
    std::memcpy(&word, raw.data() + size - 8, 8);
    if ((word & 0xDFDFDFDFDFDFDFDFu) != 0) break;
  }
  while (size > 0 && (raw[size - 1] == ' ' || raw[size - 1] == '\0')) --size;
  return raw.substr(0, size);
}

std::string_view Trim(std::string_view raw) {
  raw = TrimRight(raw);
  while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\0')) raw.remove_prefix(1);
  return raw;
}

bool AllZero(std::string_view raw) {
  for (char c : raw) {
    if (c != '\0') return false;
  }
  return true;
}

std::uint32_t Big32(std::string_view raw) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(raw[i]);
  return value;
}

std::uint64_t Big64(std::string_view raw) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(raw[i]);
  return value;
}

std::uint64_t Little64(std::string_view raw) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(raw[i]);
  return value;
}

double DoubleFromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Value Text(std::string_view raw, const TextMap* map) {
  Value value;
  value.kind = Value::Kind::kText;
  AppendAsCp1252(value.text, raw, map);
  return value;
}

Value Integer(std::int64_t number) {
  Value value;
  value.kind = Value::Kind::kInteger;
  value.integer = number;
  return value;
}

Value Number(double number) {
  Value value;
  value.kind = Value::Kind::kNumber;
  value.number = number;
  return value;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendDigits(std::string& out, std::int64_t number, int width) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;
  for (int pad = width - static_cast<int>(end - digits); pad > 0; --pad) out += '0';
  out.append(digits, end);
}

// A moment given as days since 1970-01-01 and milliseconds into that day; nothing outside the
// years 1 to 9999.
Value Timestamp(std::int64_t days, std::int64_t milliseconds) {
  days += milliseconds / 86400000;
  milliseconds %= 86400000;
  if (milliseconds < 0) {
    milliseconds += 86400000;
    --days;
  }
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  if (year < 1 || year > 9999) return {};
  const std::int64_t seconds = milliseconds / 1000;
  Value value;
  value.kind = Value::Kind::kTimestamp;
  AppendDigits(value.text, year, 4);
  value.text += '-';
  AppendDigits(value.text, month, 2);
  value.text += '-';
  AppendDigits(value.text, day, 2);
  value.text += 'T';
  AppendDigits(value.text, seconds / 3600, 2);
  value.text += ':';
  AppendDigits(value.text, seconds / 60 % 60, 2);
  value.text += ':';
  AppendDigits(value.text, seconds % 60, 2);
  return value;
}

// ---- Codecs of the text types ----

Value DecodeCharacter(std::string_view raw, const TextMap* map) {
  raw = StoredText(raw);
  if (raw.empty()) return {};
  return Text(raw, map);
}

// N and F hold decimal digits as text; a value that is no number reads as its text.
Value DecodeNumeric(std::string_view raw, const TextMap* map) {
  const std::string_view text = Trim(raw);
  if (text.empty()) return {};
  if (text.find_first_of(".eE") == std::string_view::npos) {
    if (auto whole = WholeNumber<std::int64_t>(text)) return Integer(*whole);
  }
  if (auto number = DecimalNumber(text)) return Number(*number);
  return Text(text, map);
}

// L: one letter; blank or '?' is not set.
Value DecodeLogical(std::string_view raw, const TextMap*) {
  const std::optional<bool> logical = LogicalValue(raw);
  if (!logical) return {};
  Value value;
  value.kind = Value::Kind::kLogical;
  value.logical = *logical;
  return value;
}

// D: "YYYYMMDD".
Value DecodeDate(std::string_view raw, const TextMap* map) {
  const std::string_view text = Trim(raw);
  if (text.empty() || text == "00000000") return {};
  bool digits = text.size() == 8;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits) return Text(text, map);
  const int month = (text[4] - '0') * 10 + (text[5] - '0');
  const int day = (text[6] - '0') * 10 + (text[7] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31) return Text(text, map);
  Value value;
  value.kind = Value::Kind::kDate;
  value.text.append(text.substr(0, 4)).append("-").append(text.substr(4, 2)).append("-");
  value.text.append(text.substr(6, 2));
  return value;
}

// Memo fields point into a memo file the layer does not read.
Value DecodeMemo(std::string_view, const TextMap*) { return {}; }

// ---- Codecs of dBase 7's binary types: big-endian, sign bit flipped so that bytes sort ----

Value DecodeSignFlippedInteger(std::string_view raw, const TextMap*) {
  if (AllZero(raw)) return {};
  return Integer(static_cast<std::int32_t>(Big32(raw) ^ 0x80000000u));
}

bool SignFlippedDouble(std::string_view raw, double& number) {
  if (AllZero(raw)) return false;
  std::uint64_t bits = Big64(raw);
  // Positive numbers are stored with the sign bit set, negative ones with every bit inverted.
  if (bits & 0x8000000000000000ull) {
    bits &= ~0x8000000000000000ull;
  } else {
    bits = ~bits;
  }
  number = DoubleFromBits(bits);
  return true;
}

Value DecodeSignFlippedDouble(std::string_view raw, const TextMap*) {
  double number;
  if (!SignFlippedDouble(raw, number)) return {};
  return Number(number);
}

// @: milliseconds as an O double, counted from the day before 0001-01-01.
Value DecodeDbase7Timestamp(std::string_view raw, const TextMap*) {
  double milliseconds;
  if (!SignFlippedDouble(raw, milliseconds) || !std::isfinite(milliseconds) ||
      std::fabs(milliseconds) > 1e15) {
    return {};
  }
  constexpr std::int64_t kDaysTo1970 = 719163;
  const auto whole = static_cast<std::int64_t>(std::floor(milliseconds));
  const std::int64_t days = whole / 86400000;
  return Timestamp(days - kDaysTo1970, whole % 86400000);
}

// ---- Codecs of Visual FoxPro's binary types: little-endian ----

Value DecodeLittleInteger(std::string_view raw, const TextMap*) {
  return Integer(static_cast<std::int32_t>(ReadLittle32(raw, 0)));
}

Value DecodeLittleDouble(std::string_view raw, const TextMap*) {
  return Number(DoubleFromBits(Little64(raw)));
}

// Y: an integer in ten-thousandths.
Value DecodeCurrency(std::string_view raw, const TextMap*) {
  return Number(static_cast<double>(static_cast<std::int64_t>(Little64(raw))) / 10000.0);
}

// T: the Julian day number, then milliseconds since midnight.
Value DecodeFoxDateTime(std::string_view raw, const TextMap*) {
  if (Trim(raw).empty()) return {};
  const std::int64_t julian_day = static_cast<std::int32_t>(ReadLittle32(raw, 0));
  if (julian_day == 0) return {};
  constexpr std::int64_t kJulianDayOf1970 = 2440588;
  return Timestamp(julian_day - kJulianDayOf1970,
                   static_cast<std::int32_t>(ReadLittle32(raw, 4)));
}

// ---- Encoders of the types the layer writes: C, N, F and L ----

Encoded DoesNotFit(std::string shown) {
  return {Encoded::Outcome::kDoesNotFit, std::move(shown)};
}

Encoded NotAccepted() { return {Encoded::Outcome::kNotAccepted, {}}; }

// Text cut to the field and padded with blanks.
void PutText(std::span<char> slot, std::string_view text) {
  const std::size_t kept = std::min(slot.size(), text.size());
  if (kept != 0) std::memcpy(slot.data(), text.data(), kept);
  std::memset(slot.data() + kept, ' ', slot.size() - kept);
}

bool PutRightAligned(std::span<char> slot, std::string_view digits) {
  if (digits.size() > slot.size()) return false;
  const std::size_t pad = slot.size() - digits.size();
  std::memset(slot.data(), ' ', pad);
  std::memcpy(slot.data() + pad, digits.data(), digits.size());
  return true;
}

// Right-aligned decimal digits with `decimals` fixed decimals; false when they do not fit.
bool PutNumber(std::span<char> slot, int decimals, double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e20) return false;
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return false;
  std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  // A negative number that rounds to zero is written as zero.
  if (digits.front() == '-' && digits.find_first_not_of("-0.") == std::string_view::npos) {
    digits.remove_prefix(1);
  }
  return PutRightAligned(slot, digits);
}

bool PutWholeNumber(std::span<char> slot, int decimals, std::int64_t value) {
  char buffer[48];
  auto [end, error] = std::to_chars(buffer, buffer + 24, value);
  (void)error;
  if (decimals > 0) {
    *end++ = '.';
    for (int i = 0; i < decimals && end < buffer + sizeof buffer; ++i) *end++ = '0';
  }
  return PutRightAligned(slot, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

// C: the text itself; a number as its decimal text, a logical as T or F.
Encoded EncodeCharacter(std::span<char> slot, int, const NewValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    PutText(slot, *text);
  } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
    PutText(slot, std::to_string(*whole));
  } else if (const auto* number = std::get_if<double>(&value)) {
    PutText(slot, NumberText(*number));
  } else {
    PutText(slot, std::get<bool>(value) ? "T" : "F");
  }
  return {};
}

Encoded EncodeWholeNumber(std::span<char> slot, int decimals, std::int64_t whole) {
  if (!PutWholeNumber(slot, decimals, whole)) return DoesNotFit(std::to_string(whole));
  return {};
}

// N and F: the number's digits with the field's decimals. A text is read as a number first, and
// a blank one leaves the field blank.
Encoded EncodeNumeric(std::span<char> slot, int decimals, const NewValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    if (IsBlank(*text)) {
      std::fill(slot.begin(), slot.end(), ' ');
      return {};
    }
    if (auto whole = WholeNumberInText(*text)) return EncodeWholeNumber(slot, decimals, *whole);
    const std::optional<double> number = FiniteNumberInText(*text);
    if (!number) {
      throw ConversionError("'" + Cp1252ToUtf8(*text) + "' no es un valor de coma flotante válido");
    }
    if (!PutNumber(slot, decimals, *number)) return DoesNotFit(Cp1252ToUtf8(*text));
    return {};
  }
  if (const auto* whole = std::get_if<std::int64_t>(&value)) {
    return EncodeWholeNumber(slot, decimals, *whole);
  }
  if (const auto* number = std::get_if<double>(&value)) {
    // A whole number has the digits of its integer, whatever decimals follow them.
    if (*number == std::floor(*number) && std::fabs(*number) < 1e15 && decimals <= 18) {
      return EncodeWholeNumber(slot, decimals, static_cast<std::int64_t>(*number));
    }
    if (!PutNumber(slot, decimals, *number)) return DoesNotFit(NumberText(*number));
    return {};
  }
  return NotAccepted();
}

// L: T or F. A text is read as a logical first, and a blank one is false.
Encoded EncodeLogical(std::span<char> slot, int, const NewValue& value) {
  bool logical = false;
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    const std::optional<bool> parsed = LogicalInText(*text);
    if (!parsed) {
      throw ConversionError("'" + Cp1252ToUtf8(*text) + "' no es un valor lógico válido");
    }
    logical = *parsed;
  } else if (const auto* given = std::get_if<bool>(&value)) {
    logical = *given;
  } else {
    return NotAccepted();
  }
  slot[0] = logical ? 'T' : 'F';
  return {};
}

// ---- The tables ----

// The columns: type letter, the only length it allows (0: any), a new row's byte, decoder,
// encoder (none where the layer does not write the type).
constexpr Codec kCommonCodecs[] = {
    {'C', 0, ' ', DecodeCharacter, EncodeCharacter},
    {'N', 0, ' ', DecodeNumeric, EncodeNumeric},
    {'F', 0, ' ', DecodeNumeric, EncodeNumeric},
    {'L', 1, 'F', DecodeLogical, EncodeLogical},
    {'D', 8, ' ', DecodeDate, nullptr},
    {'M', 0, ' ', DecodeMemo, nullptr},
    {'G', 0, ' ', DecodeMemo, nullptr},
    {'P', 0, ' ', DecodeMemo, nullptr},
};

// A type letter nobody knows is neither read nor written: the table opens, but reading the field
// is an error.
constexpr Codec kUnknownCodec{'?', 0, ' ', nullptr, nullptr};

constexpr Codec kDbaseIIICodecs[] = {
    {'B', 0, ' ', DecodeMemo, nullptr},  // dBase IV/V binary memo
};

constexpr Codec kDbase7Codecs[] = {
    {'I', 4, '\0', DecodeSignFlippedInteger, nullptr},
    {'+', 4, '\0', DecodeSignFlippedInteger, nullptr},
    {'O', 8, '\0', DecodeSignFlippedDouble, nullptr},
    {'@', 8, '\0', DecodeDbase7Timestamp, nullptr},
    {'B', 0, ' ', DecodeMemo, nullptr},
};

constexpr Codec kVisualFoxProCodecs[] = {
    {'I', 4, '\0', DecodeLittleInteger, nullptr},
    {'B', 8, '\0', DecodeLittleDouble, nullptr},
    {'Y', 8, '\0', DecodeCurrency, nullptr},
    {'T', 8, '\0', DecodeFoxDateTime, nullptr},
    {'0', 0, '\0', DecodeMemo, nullptr},  // _NullFlags, a hidden system field
    {'W', 0, '\0', DecodeMemo, nullptr},
};

// FoxBase and FoxPro 2 tables, and dBase IV/V ones, are laid out as dBase III's.
constexpr Dialect kDbaseIII{
    .name = "dBase III",
    .header_size = 32,
    .descriptor_size = 32,
    .name_size = 11,
    .type_offset = 11,
    .length_offset = 16,
    .flags_offset = 0,
    .driver_name_size = 0,
    .max_name_length = 10,
    .codecs = kDbaseIIICodecs,
};

constexpr Dialect kDbase7{
    .name = "dBase 7",
    .header_size = 68,
    .descriptor_size = 48,
    .name_size = 32,
    .type_offset = 32,
    .length_offset = 33,
    .flags_offset = 0,
    .driver_name_size = 32,
    .max_name_length = 31,
    .codecs = kDbase7Codecs,
};

constexpr Dialect kVisualFoxPro{
    .name = "Visual FoxPro",
    .header_size = 32,
    .descriptor_size = 32,
    .name_size = 11,
    .type_offset = 11,
    .length_offset = 16,
    .flags_offset = 18,
    .driver_name_size = 0,
    .max_name_length = 10,
    .codecs = kVisualFoxProCodecs,
};

}  // namespace

const Dialect& DbaseIII() { return kDbaseIII; }
const Dialect& Dbase7() { return kDbase7; }
const Dialect& VisualFoxPro() { return kVisualFoxPro; }

const Dialect* DialectOfVersion(unsigned char version) {
  switch (version) {
    case 0x30: case 0x31: case 0x32:
      return &kVisualFoxPro;
    case 0x04: case 0x8C:
      return &kDbase7;
    case 0x02: case 0x03: case 0x43: case 0x63: case 0x83: case 0x8B: case 0xCB:
    case 0xE5: case 0xF5: case 0xFB:
      return &kDbaseIII;
    default:
      return nullptr;
  }
}

std::string_view StoredText(std::string_view raw) { return TrimRight(raw); }

std::optional<std::int32_t> PlainWholeNumber(std::string_view raw) {
  // Most fields hold a whole number as the format writes it, right-aligned after blanks: read
  // here at once. Anything else, by the rule for all texts.
  std::size_t pos = 0;
  for (std::uint64_t word = 0; pos + 8 <= raw.size(); pos += 8) {
    std::memcpy(&word, raw.data() + pos, 8);
    if (word != 0x2020202020202020u) break;
  }
  while (pos < raw.size() && raw[pos] == ' ') ++pos;
  const std::size_t first_digit = pos;
  std::int32_t value = 0;
  for (; pos < raw.size() && pos - first_digit < 9 && raw[pos] >= '0' && raw[pos] <= '9'; ++pos) {
    value = value * 10 + (raw[pos] - '0');
  }
  if (pos > first_digit && pos == raw.size()) return value;
  return WholeNumber<std::int32_t>(Trim(raw));
}

const Codec& FindCodec(const Dialect& dialect, char type) {
  for (const Codec& codec : dialect.codecs) {
    if (codec.type == type) return codec;
  }
  for (const Codec& codec : kCommonCodecs) {
    if (codec.type == type) return codec;
  }
  return kUnknownCodec;
}

std::uint32_t ReadLittle32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

std::string NumberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  (void)error;
  return std::string(buffer, end);
}

}  // namespace tha::dbase::detail
