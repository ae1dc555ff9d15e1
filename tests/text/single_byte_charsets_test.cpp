/*
 * Checks single-byte charsets from several sides: each byte against its code point and back,
 * chosen characters, and lookup by name or by code page number. The mapping tests go through
 * Charset, which throws on an unknown name, while the lookup tests call the find functions
 * themselves because a null result is part of what they check. The last test runs the generator
 * script and compares its output with the committed tables, so it depends on Python.
 */
#include "text/single_byte_charsets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tha {
namespace {

// Throwing turns a mistyped name in a test into a failure that shows the name, instead of a null
// dereference.
const SingleByteCharset& Charset(std::string_view name) {
  const SingleByteCharset* charset = FindSingleByteCharset(name);
  if (charset == nullptr) throw std::invalid_argument(std::string(name));
  return *charset;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // A char may be negative, and tolower is undefined for negative values other than EOF, hence the
  // cast to unsigned char first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

TEST(SingleByteCharsets, EveryDefinedByteComesBackFromItsCodePoint) {
  // The counts tell near twins apart: ISO-8859-11 leaves 8 bytes undefined and TIS-620 leaves 9,
  // because only the former defines 0xA0. US-ASCII lacks the whole upper half, so 128.
  const std::vector<std::pair<std::string, int>> charsets = {
      // name, bytes 0x80-0xFF it leaves undefined
      {"US-ASCII", 128},    {"ISO-8859-1", 0},   {"ISO-8859-2", 0},    {"ISO-8859-3", 7},
      {"ISO-8859-4", 0},    {"ISO-8859-5", 0},   {"ISO-8859-6", 45},   {"ISO-8859-7", 3},
      {"ISO-8859-8", 36},   {"ISO-8859-9", 0},   {"ISO-8859-10", 0},   {"ISO-8859-11", 8},
      {"TIS-620", 9},       {"ISO-8859-13", 0},  {"ISO-8859-14", 0},   {"ISO-8859-15", 0},
      {"ISO-8859-16", 0},   {"windows-1250", 5}, {"windows-1251", 1},  {"windows-1252", 0},
      {"windows-1253", 17}, {"windows-1254", 7}, {"windows-1255", 23}, {"windows-1256", 0},
      {"windows-1257", 12}, {"windows-1258", 9},
  };
  for (const auto& [name, undefined] : charsets) {
    SCOPED_TRACE(name);
    const SingleByteCharset& charset = Charset(name);
    EXPECT_EQ(charset.Name(), name);
    int missing = 0;
    // The loop covers the lower half too, so an undefined byte below 0x80 would push `missing`
    // past the expected count.
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t code_point = charset.CodePoint(static_cast<unsigned char>(byte));
      if (code_point == kInvalidCodePoint) {
        ++missing;
        continue;
      }
      // This also shows that no two bytes share a code point: Byte can return only one of them, so
      // the other would fail here.
      EXPECT_EQ(charset.Byte(code_point), byte) << std::hex << byte;
    }
    // Undefined bytes skip the round trip above, so without this count a table with lost entries
    // would still pass.
    EXPECT_EQ(missing, undefined);
  }
}

TEST(SingleByteCharsets, BytesAndCharactersAsEachCharsetDefinesThem) {
  struct Case {
    std::string charset;
    unsigned char byte;
    char32_t code_point;  // kInvalidCodePoint: undefined
  };
  // Several rows put one byte through two charsets, so that a lookup returning the wrong table
  // shows up: 0xA4 is the euro sign in ISO-8859-15 but the currency sign in ISO-8859-1.
  const std::vector<Case> cases = {
      {"ISO-8859-15", 0xA4, U'€'},
      {"ISO-8859-1", 0xA4, U'¤'},
      {"ISO-8859-15", 0xA6, U'Š'},
      {"ISO-8859-1", 0x80, 0x80},  // a C1 control
      {"windows-1250", 0xA3, U'Ł'},
      {"windows-1250", 0x9F, U'ź'},
      {"ISO-8859-7", 0xD9, U'Ω'},
      {"ISO-8859-7", 0xA4, U'€'},
      {"windows-1251", 0xC0, U'А'},
      {"ISO-8859-11", 0xA1, U'ก'},
      {"ISO-8859-11", 0xA0, 0xA0},
      {"TIS-620", 0xA0, kInvalidCodePoint},
      {"US-ASCII", 0x7F, 0x7F},
      {"US-ASCII", 0x80, kInvalidCodePoint},
      {"ISO-8859-3", 0xA5, kInvalidCodePoint},
      // windows-1252 keeps the C1 controls where Windows does; windows-1250 defines no such byte.
      {"windows-1252", 0x81, 0x81},
      {"windows-1252", 0x9D, 0x9D},
      {"windows-1250", 0x81, kInvalidCodePoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + " " + std::to_string(c.byte));
    EXPECT_EQ(Charset(c.charset).CodePoint(c.byte), c.code_point);
  }
  // Characters a charset lacks have no byte.
  EXPECT_EQ(Charset("ISO-8859-15").Byte(U'¤'), -1);
  // Byte 0x80 is the euro sign in windows-1252, so the control character U+0080 has no byte there,
  // although 0x81 maps to itself.
  EXPECT_EQ(Charset("windows-1252").Byte(0x80), -1);
  EXPECT_EQ(Charset("US-ASCII").Byte(U'é'), -1);
  EXPECT_EQ(Charset("windows-1250").Byte(U'ñ'), -1);
}

TEST(SingleByteCharsets, AnyNameIsFoundWhateverItsCase) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"latin1", "ISO-8859-1"},
      {"Latin-1", "ISO-8859-1"},
      {"iso_8859-1", "ISO-8859-1"},
      {"ISO8859-1", "ISO-8859-1"},
      {"ISO-IR-100", "ISO-8859-1"},
      {"cp819", "ISO-8859-1"},
      {"iso-8859-15", "ISO-8859-15"},
      {"iso_8859-15", "ISO-8859-15"},
      {"ISO8859-15", "ISO-8859-15"},
      {"latin-9", "ISO-8859-15"},
      {"latin9", "ISO-8859-15"},
      {"Latin2", "ISO-8859-2"},
      {"latin5", "ISO-8859-9"},
      {"greek", "ISO-8859-7"},
      {"ISO_8859-7:1987", "ISO-8859-7"},
      {"iso-8859-11", "ISO-8859-11"},
      {"tis-620", "TIS-620"},
      {"iso-8859-16", "ISO-8859-16"},
      {"cp1250", "windows-1250"},
      {"Windows-1250", "windows-1250"},
      {"x-cp1251", "windows-1251"},
      {"CP1252", "windows-1252"},
      {"windows-1258", "windows-1258"},
      {"ASCII", "US-ASCII"},
      {"us-ascii", "US-ASCII"},
      {"ISO646-US", "US-ASCII"},
      {"ANSI_X3.4-1968", "US-ASCII"},
  };
  for (const auto& [name, canonical] : names) {
    // Each name is tried as written, in lower case and in upper case, so "Latin-1" is also looked
    // up as "latin-1" and "LATIN-1"; Name() must give the canonical spelling for all three.
    for (const std::string& spelled : {name, Lower(name), Upper(name)}) {
      const SingleByteCharset* charset = FindSingleByteCharset(spelled);
      // ASSERT rather than EXPECT, because the next line dereferences the pointer.
      ASSERT_NE(charset, nullptr) << spelled;
      EXPECT_EQ(charset->Name(), canonical) << spelled;
    }
  }
  // Near misses must not match: a trailing space is not trimmed, "latin" lacks its number, and
  // windows-1259 is one past the last Windows charset tested above.
  for (const std::string name :
       {"", "UTF-8", "KOI8-R", "ISO-8859-12", "ISO-8859-1 ", "latin", "windows-1259", "cp850"}) {
    EXPECT_EQ(FindSingleByteCharset(name), nullptr) << name;
  }
}

TEST(SingleByteCharsets, Windows1252IsTheWorkingTablesCharset) {
  EXPECT_EQ(Windows1252().Name(), "windows-1252");
  // Compares addresses, not contents: both ways of asking must lead to the same object.
  EXPECT_EQ(&Windows1252(), FindSingleByteCharset("cp1252"));
}

// Old dBase tables name their code page by number; no declaration names the DOS ones.
TEST(SingleByteCharsets, CodePagesAreFoundByNumberOnly) {
  struct Case {
    int code_page;
    std::string name;
    unsigned char byte;
    char32_t code_point;  // kInvalidCodePoint: undefined
  };
  // Neighbouring rows reuse a byte to catch mixed-up numbers: 0xA5 is Ñ in 850 but ą in 852. The
  // windows charsets can be reached by number here as well as by name.
  const std::vector<Case> cases = {
      {437, "IBM437", 0xA4, U'ñ'},
      {850, "IBM850", 0xA5, U'Ñ'},
      {852, "IBM852", 0xA5, U'ą'},
      {857, "IBM857", 0x8D, U'ı'},
      {857, "IBM857", 0xD5, kInvalidCodePoint},
      {860, "IBM860", 0x84, U'ã'},
      {861, "IBM861", 0x8B, U'Ð'},
      {863, "IBM863", 0x84, U'Â'},
      {865, "IBM865", 0x9B, U'ø'},
      {10000, "macintosh", 0x96, U'ñ'},
      {1250, "windows-1250", 0x8A, U'Š'},
      {1252, "windows-1252", 0x80, U'€'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    const SingleByteCharset* charset = CodePageCharset(c.code_page);
    ASSERT_NE(charset, nullptr);
    EXPECT_EQ(charset->Name(), c.name);
    EXPECT_EQ(charset->CodePoint(c.byte), c.code_point);
  }
  for (int unknown : {0, 737, 866, 1249, 1259, 28591, 65001}) {
    EXPECT_EQ(CodePageCharset(unknown), nullptr) << unknown;
  }
  // IBM437 is what Name() returns for page 437, yet looking that name up gives null, so a
  // charset's Name() is not always a key for FindSingleByteCharset.
  for (const char* name : {"IBM437", "cp437", "IBM850", "macintosh"}) {
    EXPECT_EQ(FindSingleByteCharset(name), nullptr) << name;
  }
}

// The committed tables are what the script makes of Python's codecs: no hand edit, no forgotten
// run.
TEST(SingleByteCharsets, TheTablesAreTheScriptsOutput) {
  // Must come before the command is run: where Python cannot run, the macro leaves the test at
  // this point.
  THA_NEEDS_PYTHON();
  const test::ProcessResult generated = test::RunCommand(
      test::Quote(THA_PYTHON) + " " +
      test::Quote((test::SourceDir() / "tools" / "make-charset-tables.py").string()) + " -");
  // Stops on a failed script and shows its error text, rather than comparing partial output with
  // the whole table file.
  ASSERT_EQ(generated.exit_code, 0) << generated.err;
  // ReadFile opens in binary mode, so the file's bytes must match exactly what the script printed,
  // line ends included.
  EXPECT_EQ(generated.out,
            test::ReadFile(test::SourceDir() / "text" / "single_byte_charset_tables.inc"));
}

}  // namespace
}  // namespace tha
