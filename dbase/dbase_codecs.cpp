// The field codecs, one small function per type letter, and the dialects that choose among them.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dbase/dbase_format.h"

namespace tha::dbase::detail {

namespace {

// ---- Helpers ----

std::string_view TrimRight(std::string_view raw) {
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  return raw;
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
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return Text(text, map);
  }
  const char* first = digits.data();
  const char* last = first + digits.size();
  if (digits.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (error == std::errc() && end == last) return Integer(number);
  }
  double number = 0;
  auto [end, error] = std::from_chars(first, last, number);
  if (error == std::errc() && end == last) return Number(number);
  return Text(text, map);
}

Value DecodeLogical(std::string_view raw, const TextMap*) {
  Value value;
  switch (raw.empty() ? ' ' : raw.front()) {
    case 'T': case 't': case 'Y': case 'y':
      value.kind = Value::Kind::kLogical;
      value.logical = true;
      break;
    case 'F': case 'f': case 'N': case 'n':
      value.kind = Value::Kind::kLogical;
      value.logical = false;
      break;
    default:
      break;  // blank or '?': not set
  }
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

// ---- The tables ----

constexpr Codec kCommonCodecs[] = {
    {'C', 0, ' ', DecodeCharacter}, {'N', 0, ' ', DecodeNumeric}, {'F', 0, ' ', DecodeNumeric},
    {'L', 1, 'F', DecodeLogical},   {'D', 8, ' ', DecodeDate},    {'M', 0, ' ', DecodeMemo},
    {'G', 0, ' ', DecodeMemo},      {'P', 0, ' ', DecodeMemo},
};

// A type letter nobody knows reads as its text.
constexpr Codec kUnknownCodec{'?', 0, ' ', DecodeCharacter};

constexpr Codec kDbaseIIICodecs[] = {
    {'B', 0, ' ', DecodeMemo},  // dBase IV/V binary memo
};

constexpr Codec kDbase7Codecs[] = {
    {'I', 4, '\0', DecodeSignFlippedInteger}, {'+', 4, '\0', DecodeSignFlippedInteger},
    {'O', 8, '\0', DecodeSignFlippedDouble},  {'@', 8, '\0', DecodeDbase7Timestamp},
    {'B', 0, ' ', DecodeMemo},
};

constexpr Codec kVisualFoxProCodecs[] = {
    {'I', 4, '\0', DecodeLittleInteger}, {'B', 8, '\0', DecodeLittleDouble},
    {'Y', 8, '\0', DecodeCurrency},      {'T', 8, '\0', DecodeFoxDateTime},
    {'0', 0, '\0', DecodeMemo},  // _NullFlags, a hidden system field
    {'W', 0, '\0', DecodeMemo},
};

constexpr Dialect kDbaseIII{"dBase III", 32, 32, 11, 11, 16, 0, 10, kDbaseIIICodecs};
constexpr Dialect kDbase7{"dBase 7", 68, 48, 32, 32, 33, 0, 31, kDbase7Codecs};
constexpr Dialect kVisualFoxPro{"Visual FoxPro", 32, 32, 11, 11, 16, 18, 10, kVisualFoxProCodecs};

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
    case 0xE5: case 0xF5: case 0xFB:  // FoxBase, FoxPro 2 and dBase IV/V share dBase III's layout
      return &kDbaseIII;
    default:
      return nullptr;
  }
}

std::string_view StoredText(std::string_view raw) { return TrimRight(raw); }

std::optional<std::int32_t> PlainWholeNumber(std::string_view raw) {
  std::string_view digits = Trim(raw);
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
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

// ---- Encoding ----

void EncodeText(std::span<char> slot, std::string_view value) {
  const std::size_t kept = std::min(slot.size(), value.size());
  std::memcpy(slot.data(), value.data(), kept);
  std::memset(slot.data() + kept, ' ', slot.size() - kept);
}

namespace {

bool PlaceRightAligned(std::span<char> slot, std::string_view digits) {
  if (digits.size() > slot.size()) return false;
  const std::size_t pad = slot.size() - digits.size();
  std::memset(slot.data(), ' ', pad);
  std::memcpy(slot.data() + pad, digits.data(), digits.size());
  return true;
}

}  // namespace

bool EncodeNumber(std::span<char> slot, int decimals, double value) {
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
  return PlaceRightAligned(slot, digits);
}

bool EncodeInteger(std::span<char> slot, int decimals, std::int64_t value) {
  char buffer[48];
  auto [end, error] = std::to_chars(buffer, buffer + 24, value);
  (void)error;
  if (decimals > 0) {
    *end++ = '.';
    for (int i = 0; i < decimals && end < buffer + sizeof buffer; ++i) *end++ = '0';
  }
  return PlaceRightAligned(slot, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void EncodeLogical(std::span<char> slot, bool value) {
  if (!slot.empty()) slot[0] = value ? 'T' : 'F';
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
