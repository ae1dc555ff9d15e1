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

// UTF-8 to Windows-1252; a character without a Windows-1252 form becomes "?". Malformed UTF-8
// sequences become "?" too.
std::string Utf8ToCp1252(std::string_view text);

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

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t code_point);

// Case-insensitive equality of two Windows-1252 texts, letter by letter as the Windows ANSI code
// page pairs its letters (a/A, á/Á, ñ/Ñ, š/Š, ÿ/Ÿ ...). Mate equals MATE; Mate does not equal Maté.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The Windows-1252 letter case fold used by EqualIgnoringCase (to upper case).
unsigned char FoldCase(unsigned char byte);

// Removes every leading and trailing character of code 32 or below.
std::string_view TrimControl(std::string_view text);

}  // namespace tha
