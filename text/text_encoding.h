// Conversions between the 8-bit text of the working tables (Windows-1252) and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tha {

// Windows-1252 bytes to UTF-8. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same value, as Windows itself does.
std::string Cp1252ToUtf8(std::string_view text);
// The same, appended to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view text);

// UTF-8 to Windows-1252; a character without a Windows-1252 form becomes "?". Malformed UTF-8
// sequences become "?" too.
std::string Utf8ToCp1252(std::string_view text);
// The same, appended to `out`, which must not hold `text`.
void AppendUtf8AsCp1252(std::string& out, std::string_view text);

// ISO-8859-1 bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// The Windows-1252 byte of a code point, or -1 when it has none.
int CodePointToCp1252(char32_t code_point);

// The code point of a Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// What DecodeUtf8 returns for bytes that are not well-formed UTF-8.
inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at `pos` and moves `pos` past it. Overlong forms, surrogates, values
// above U+10FFFF and cut sequences give kInvalidCodePoint, with `pos` moved by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Writes the UTF-8 form of a code point (at most U+10FFFF, no surrogate) into `bytes`; returns how
// many bytes it takes.
std::size_t EncodeUtf8(char32_t code_point, char (&bytes)[4]);
// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t code_point);

// Case-insensitive equality of two Windows-1252 texts, letter by letter as the Windows ANSI code
// page pairs its letters (a/A, á/Á, ñ/Ñ, š/Š, ÿ/Ÿ ...). Mate equals MATE; Mate does not equal Maté.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

namespace detail {
// Every byte's fold, made once at compile time: the fold is asked for letter by letter in every
// comparison and every hash of a text.
struct FoldTable {
  unsigned char fold[256];
};
constexpr FoldTable MakeFoldTable() {
  FoldTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    int folded = byte;
    if (byte >= 'a' && byte <= 'z') folded = byte - 0x20;
    // à..þ pair with À..Þ at 0x20 below, except the division sign.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) folded = byte - 0x20;
    if (byte == 0x9A) folded = 0x8A;  // š Š
    if (byte == 0x9C) folded = 0x8C;  // œ Œ
    if (byte == 0x9E) folded = 0x8E;  // ž Ž
    if (byte == 0xFF) folded = 0x9F;  // ÿ Ÿ
    table.fold[byte] = static_cast<unsigned char>(folded);
  }
  return table;
}
inline constexpr FoldTable kFoldTable = MakeFoldTable();
}  // namespace detail

// The Windows-1252 letter case fold used by EqualIgnoringCase (to upper case).
inline unsigned char FoldCase(unsigned char byte) { return detail::kFoldTable.fold[byte]; }

// Hashes and compares Windows-1252 texts without regard to letter case, as EqualIgnoringCase
// does, without making a folded copy: a set or map of texts keyed with these finds "MATÉ" by
// "maté", and can be searched by a string_view.
struct HashIgnoringCase {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a over the folded bytes
    for (const char c : text) {
      hash = (hash ^ FoldCase(static_cast<unsigned char>(c))) * 1099511628211u;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
  }
};
// Hashes a text for a set or map of std::string searched by a string_view. The keys looked up by
// the hundred thousand are a few characters long: FNV-1a, inline, with its high half folded in.
struct HashText {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
  }
};
struct EqualToIgnoringCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualIgnoringCase(a, b);
  }
};

// Removes every leading and trailing character of code 32 or below.
std::string_view TrimControl(std::string_view text);

}  // namespace tha
