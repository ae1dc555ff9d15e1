/*
 * Upper-cases and compares ASCII text through one shared letter rule, so two texts are equal here
 * exactly when their upper-cased forms match.
 */
#include "text/ascii.h"

#include <algorithm>

namespace tha {

namespace {

char UpperAsciiLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  MakeUpperAscii(upper);
  return upper;
}

void MakeUpperAscii(std::string& text) {
  std::transform(text.begin(), text.end(), text.begin(), UpperAsciiLetter);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Sizes go first: std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAsciiLetter(x) == UpperAsciiLetter(y);
         });
}

bool IsBlank(std::string_view text) {
  // Without the cast, bytes from 0x80 up would count as blank where char is signed.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace tha
