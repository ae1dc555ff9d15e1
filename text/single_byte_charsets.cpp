/*
 * Finds charsets by scanning constant tables, by name in any ASCII case or by code page number,
 * and finds a code point's byte by binary search.
 */
#include "text/single_byte_charsets.h"

#include <algorithm>

#include "text/ascii.h"

namespace tha {
namespace {

struct CharsetName {
  std::string_view name;
  const SingleByteCharset* charset;
};

struct CodePageNumber {
  int number;
  const SingleByteCharset* charset;
};

#include "text/single_byte_charset_tables.inc"

}  // namespace

// Byte comes here once its direct checks fail. Only the first `defined_` entries are sorted; the
// zeroed ones after them would break the search's order, so `end` leaves them out.
int SingleByteCharset::SearchByte(char32_t code_point) const {
  const auto end = by_code_point_.begin() + static_cast<std::ptrdiff_t>(defined_);
  const auto found = std::lower_bound(
      by_code_point_.begin(), end, code_point,
      [](const Entry& entry, char32_t wanted) { return entry.code_point < wanted; });
  return found != end && found->code_point == code_point ? found->byte : -1;
}

const SingleByteCharset* FindSingleByteCharset(std::string_view name) {
  for (const CharsetName& known : kNames) {
    if (EqualIgnoringAsciiCase(name, known.name)) return known.charset;
  }
  return nullptr;
}

const SingleByteCharset* CodePageCharset(int code_page) {
  for (const CodePageNumber& known : kCodePages) {
    if (known.number == code_page) return known.charset;
  }
  return nullptr;
}

const SingleByteCharset& Windows1252() { return kWindows1252; }

}  // namespace tha
