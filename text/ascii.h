// ASCII's letter case and blanks, for names and codes compared or normalized byte by byte. Only a
// to z and A to Z pair up; every other byte is left as it is (EqualIgnoringCase in
// text_encoding.h pairs Windows-1252's accented letters too).
#pragma once

#include <string>
#include <string_view>

namespace tha {

// Letters a to z raised to A to Z; every other byte unchanged.
std::string UpperAscii(std::string_view text);
// The same in the text itself.
void MakeUpperAscii(std::string& text);

// Equality with a to z taken for A to Z: "Nivelex.dbf" equals "NIVELEX.DBF", "ñ" does not equal
// "Ñ".
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// Nothing but characters of code 32 or below: empty, blanks, tabs, line breaks, controls.
bool IsBlank(std::string_view text);

}  // namespace tha
