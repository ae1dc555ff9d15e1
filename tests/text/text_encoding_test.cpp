/*
 * Pins down the conversions between single-byte text and UTF-8, then the comparison without regard
 * to case and the trimming that work on single-byte text. Both the whole-string functions and the
 * steps for one character are exercised, so a wrong mapping shows apart from a wrong UTF-8 form.
 * Failure is reported as -1 by the mapping to a byte and as kInvalidCodePoint by the decoder,
 * while the whole-string conversion puts question marks in the text. The tests share no state.
 */
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tha {
namespace {

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an unsigned char could never reach 256. Byte 0 is included,
  // since the string keeps its own length.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(Cp1252, EveryByteSurvivesTheTripThroughUtf8) {
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(AllBytes())), AllBytes());
}

TEST(Cp1252, BytesMapToTheirUnicodeCharacters) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {0x41, "A"},        {0x80, "\xE2\x82\xAC"},  // €
      {0x81, "\xC2\x81"},                          // undefined: the C1 control of the same value
      {0x8A, "\xC5\xA0"},                          // Š
      {0x9F, "\xC5\xB8"},                          // Ÿ
      {0xA0, "\xC2\xA0"}, {0xF1, "\xC3\xB1"},      // ñ
      {0xFF, "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    // As an int the byte is shown as a number, not as a raw character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    EXPECT_EQ(CodePointToCp1252(Cp1252ToCodePoint(c.byte)), c.byte);
  }
}

TEST(Cp1252, CharactersWithoutAWindows1252FormBecomeQuestionMarks) {
  EXPECT_EQ(CodePointToCp1252(0x0080), -1);  // a C1 control whose byte is €
  EXPECT_EQ(CodePointToCp1252(0x0100), -1);
  EXPECT_EQ(Utf8ToCp1252("\xCE\xA9 x"), "? x");  // Ω
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80"
                         "b"),
            "a?b");  // one character outside the BMP
  EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");
}

TEST(Cp1252, MalformedUtf8NeverPassesThroughAsRawBytes) {
  for (const std::string bad :
       {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82", "\xFF"}) {
    const std::string converted = Utf8ToCp1252("<" + bad + ">");
    EXPECT_EQ(converted.front(), '<');
    EXPECT_EQ(converted.back(), '>');
    // The number of question marks is left open; what counts is that no byte of the bad sequence
    // comes through and that a cut sequence does not swallow the closing bracket.
    EXPECT_EQ(converted.find_first_not_of("<?>"), std::string::npos) << converted;
  }
}

TEST(Latin1, BytesAreTheirOwnCodePoints) {
  EXPECT_EQ(Latin1ToUtf8("\x80\xE9\xFF"), "\xC2\x80\xC3\xA9\xC3\xBF");
}

TEST(Utf8, DecodesBoundariesAndRefusesWhatIsNotUtf8) {
  // Both sides of each change in encoded length, such as U+7FF with two bytes and U+800 with
  // three, and both edges of the surrogate range.
  for (const char32_t code_point : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF',
                                    U'\xE000', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string text;
    AppendUtf8(text, code_point);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(text, pos), code_point);
    EXPECT_EQ(pos, text.size());
  }
  const std::vector<std::string> invalid = {
      // overlong forms
      "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF",
      // surrogates
      "\xED\xA0\x80", "\xED\xBF\xBF",
      // beyond U+10FFFF
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
      // cut or stray
      "\xE2\x82", "\xC3", "\x80", "\xC3\x28",
  };
  for (const std::string& bytes : invalid) {
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(bytes, pos), kInvalidCodePoint) << testing::PrintToString(bytes);
    // A failure moves on by one byte only, so after C3 28 the next call starts at 28, a valid
    // character.
    EXPECT_EQ(pos, 1u);
  }
}

TEST(LetterCase, ComparesAsTheWindowsCodePagePairsItsLetters) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // A fixed distance of 0x20 between cases would wrongly pair F7 with D7, and would miss FF, whose
  // capital is 9F.
  const std::vector<Case> cases = {
      {"Mate", "MATE", true},
      {"Mate", "Mat\xE9", false},  // Maté
      {"\xF1"
       "and\xFA",
       "\xD1"
       "AND\xDA",
       true},                                          // ñandú / ÑANDÚ
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // š œ ž ÿ / Š Œ Ž Ÿ
      {"\xF7", "\xD7", false},                         // ÷ is not ×
      {"\xDF", "SS", false},
      {"Mate", "Mates", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(Trim, RemovesEveryControlCharacterAndSpaceAtBothEnds) {
  EXPECT_EQ(TrimControl(" \t\r\n\x01word in\tside\x1F \n"), "word in\tside");
  EXPECT_EQ(TrimControl(" \t\n"), "");
  // Where char is signed, A0 is negative, and a plain comparison with 32 would trim it.
  EXPECT_EQ(TrimControl("\xA0x\xA0"), "\xA0x\xA0");  // a no-break space is above 32
}

}  // namespace
}  // namespace tha
