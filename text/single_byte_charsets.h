// The single-byte charsets an exchange file may declare (US-ASCII, ISO-8859-1 to -16, TIS-620,
// windows-1250 to -1258), each found by any of its names, and the DOS and Macintosh code pages
// that old dBase tables name by number.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/text_encoding.h"

namespace tha {

class SingleByteCharset {
 public:
  // Marks a byte of `high` that the charset leaves undefined.
  static constexpr char16_t kUndefined = 0xFFFF;

  // `high`: the code points of the bytes 0x80 to 0xFF; every charset here is ASCII below them.
  constexpr SingleByteCharset(std::string_view name, const std::array<char16_t, 128>& high)
      : name_(name), high_(high) {
    for (std::size_t i = 0; i < high.size(); ++i) {
      if (high[i] == kUndefined) continue;
      // Insertion by code point: the table is made once, at compile time.
      std::size_t at = defined_++;
      for (; at > 0 && by_code_point_[at - 1].code_point > high[i]; --at) {
        by_code_point_[at] = by_code_point_[at - 1];
      }
      by_code_point_[at] = {high[i], static_cast<unsigned char>(0x80 + i)};
    }
  }
  SingleByteCharset(const SingleByteCharset&) = delete;
  SingleByteCharset& operator=(const SingleByteCharset&) = delete;

  // The name messages use: "ISO-8859-15", "windows-1250".
  std::string_view Name() const { return name_; }

  // The code point of a byte, or kInvalidCodePoint for a byte the charset leaves undefined.
  char32_t CodePoint(unsigned char byte) const {
    if (byte < 0x80) return byte;
    const char16_t code_point = high_[byte - 0x80];
    return code_point == kUndefined ? kInvalidCodePoint : code_point;
  }

  // The byte of a code point, or -1 when the charset has none.
  int Byte(char32_t code_point) const {
    if (code_point < 0x80) return static_cast<int>(code_point);
    // Most of these charsets keep many of Latin-1's characters at their own value.
    if (code_point <= 0xFF && high_[code_point - 0x80] == code_point) {
      return static_cast<int>(code_point);
    }
    return SearchByte(code_point);
  }

 private:
  int SearchByte(char32_t code_point) const;

  struct Entry {
    char16_t code_point = 0;
    unsigned char byte = 0;
  };

  std::string_view name_;
  std::array<char16_t, 128> high_;
  std::array<Entry, 128> by_code_point_{};  // the first `defined_`, sorted
  std::size_t defined_ = 0;
};

// The charset a name given in a declaration stands for, whatever its case; null when it is none
// of them.
const SingleByteCharset* FindSingleByteCharset(std::string_view name);

// The charset of a code page by its number: windows-1250 to -1258 (1250 to 1258) and the DOS and
// Macintosh code pages 437, 850, 852, 857, 860, 861, 863, 865 and 10000; null for any other.
const SingleByteCharset* CodePageCharset(int code_page);

// The working tables' charset.
const SingleByteCharset& Windows1252();

}  // namespace tha
