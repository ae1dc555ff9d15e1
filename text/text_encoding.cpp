/*
 * Converts between UTF-8 and the single-byte charsets one character at a time, with a fast path
 * for ASCII. Each conversion loop copies the run AsciiRun measures, handles the one character that
 * stopped it, and starts again. Towards UTF-8 that character goes through AppendUtf8; towards
 * Windows-1252 it goes through DecodeUtf8 and the charset's Byte, unless a shortcut for two-byte
 * letters applies. The functions that return a string reserve room or delegate to the appending
 * ones, and no state is kept between calls.
 */
#include "text/text_encoding.h"

#include <cstdint>
#include <cstring>

#include "text/single_byte_charsets.h"

namespace tha {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) { return Windows1252().CodePoint(byte); }

int CodePointToCp1252(char32_t code_point) { return Windows1252().Byte(code_point); }

// `pos` must be below text.size(), since the lead byte is read unchecked. Each continuation byte
// adds six bits: C3 B1 starts with 3, then (3 << 6) | 0x31 gives 0xF1, ñ.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values above U+10FFFF, so they
  // fall to the last branch with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    ++pos;
    return kInvalidCodePoint;
  }
  if (text.size() - pos < length) {
    ++pos;
    return kInvalidCodePoint;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(pos + i))) {
      // Moving a single byte keeps a good character after a broken sequence: C3 41 gives one
      // invalid result, then "A".
      ++pos;
      return kInvalidCodePoint;
    }
    code_point = (code_point << 6) | (byte(pos + i) & 0x3F);
  }
  // The lead byte alone can't rule these out: E0 9F BF decodes to 0x7FF, below the 0x800 that
  // three bytes require, and F4 90 80 80 to 0x110000.
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    ++pos;
    return kInvalidCodePoint;
  }
  pos += length;
  return code_point;
}

std::size_t EncodeUtf8(char32_t code_point, char (&bytes)[4]) {
  if (code_point < 0x80) {
    bytes[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  // For example U+20AC, the euro sign, becomes E2 82 AC.
  if (code_point < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (code_point >> 18));
  bytes[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
    return;
  }
  char bytes[4];
  out.append(bytes, EncodeUtf8(code_point, bytes));
}

namespace {

// The length of the run of ASCII characters at the start of a text, eight bytes at a time.
std::size_t AsciiRun(std::string_view text) {
  std::size_t length = 0;
  for (std::uint64_t word = 0; length + 8 <= text.size(); length += 8) {
    std::memcpy(&word, text.data() + length, 8);
    // A set top bit in any of the eight bytes marks a non-ASCII one; the byte loop below then
    // finds exactly where it is.
    if (word & 0x8080808080808080u) break;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  return length;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  AppendCp1252AsUtf8(out, text);
  return out;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view text) {
  const SingleByteCharset& cp1252 = Windows1252();
  while (!text.empty()) {
    // ASCII is the same in both: a run of it is copied whole.
    const std::size_t run = AsciiRun(text);
    out.append(text.substr(0, run));
    text.remove_prefix(run);
    if (text.empty()) break;
    AppendUtf8(out, cp1252.CodePoint(static_cast<unsigned char>(text.front())));
    text.remove_prefix(1);
  }
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  while (!text.empty()) {
    const std::size_t run = AsciiRun(text);
    out.append(text.substr(0, run));
    text.remove_prefix(run);
    if (text.empty()) break;
    // An ISO-8859-1 byte is its own code point, so no table is needed.
    AppendUtf8(out, static_cast<unsigned char>(text.front()));
    text.remove_prefix(1);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  AppendUtf8AsCp1252(out, text);
  return out;
}

void AppendUtf8AsCp1252(std::string& out, std::string_view text) {
  const SingleByteCharset& cp1252 = Windows1252();
  // Every byte written uses up at least one byte of `text`, so this room suffices. It may also
  // move the buffer of `out`, which would leave a `text` inside it dangling.
  out.reserve(out.size() + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII is the same in both: a run of it is copied whole.
    const std::size_t run = pos;
    pos += AsciiRun(text.substr(pos));
    out.append(text.substr(run, pos - run));
    if (pos == text.size()) break;
    // The Latin-1 letters (U+00A0 to U+00FF, two bytes) are the same bytes in Windows-1252.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if ((lead == 0xC2 || lead == 0xC3) && pos + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[pos + 1]);
      const unsigned code = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
      // C2 80 to C2 9F are left to the decoder, because Windows-1252 gives most bytes from 0x80 to
      // 0x9F to other characters.
      if ((next & 0xC0) == 0x80 && code >= 0xA0) {
        out += static_cast<char>(code);
        pos += 2;
        continue;
      }
    }
    const char32_t code_point = DecodeUtf8(text, pos);
    const int byte = code_point == kInvalidCodePoint ? -1 : cp1252.Byte(code_point);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view TrimControl(std::string_view text) {
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_control(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_control(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tha
