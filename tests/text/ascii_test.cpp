// ASCII's letter case and blanks: only a to z pair with A to Z, whatever else the bytes are.
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tha {
namespace {

TEST(Ascii, UpperAsciiRaisesOnlyAToZ) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nivelex.dbf", "NIVELEX.DBF"},
      {"ma\xF1" "ana 1\xBA", "MA\xF1" "ANA 1\xBA"},  // mañana 1º: ñ and º stay
      {"az@[`{AZ", "AZ@[`{AZ"},                      // the bytes around the letters stay
      {"\xE9\xFF", "\xE9\xFF"},                      // é ÿ are no ASCII letters
      {"", ""},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(UpperAscii(text), upper) << text;
}

TEST(Ascii, EqualIgnoringAsciiCasePairsOnlyAsciiLetters) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"Nivelex.dbf", "NIVELEX.DBF", true},
      {"utf-8", "UTF-8", true},
      {"\xF1", "\xD1", false},  // ñ and Ñ: Windows-1252's pair, not ASCII's
      {"@", "`", false},        // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},
      {"PROFT.DBF", "PROFT.DBF ", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Ascii, BlankIsNothingAboveCode32) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {" \t\r\n", true},
      {std::string("\0\x1F ", 3), true},
      {" x ", false},
      {"\xA0", false},  // a no-break space is a character
      {"\x7F", false},
  };
  for (const auto& [text, blank] : cases) EXPECT_EQ(IsBlank(text), blank) << text;
}

}  // namespace
}  // namespace tha
