// The code pages of old dBase tables: the language driver of a table names the code page of its
// text, which the layer turns into the program's Windows-1252.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tha::dbase::detail {

// A byte-by-byte translation of a table's text into Windows-1252 ('?' where a character has no
// Windows-1252 form).
using TextMap = std::array<unsigned char, 256>;

// The code page a language driver names: the driver byte of the header, or for dBase 7 the
// driver's name ("DBWINUS0", "DB850ES0", ...) when it names one. 1252 when unknown.
int CodePageOfDriver(unsigned char driver_id, std::string_view driver_name);

// The translation for a code page; null when its text already is Windows-1252 (1252 itself,
// ISO-8859-1's printable characters being the same) or the code page is unknown. A known code
// page without a table keeps ASCII and turns every other byte into '?'.
const TextMap* TextMapForCodePage(int code_page);

// Appends `raw` translated by `map` (unchanged when `map` is null).
void AppendAsCp1252(std::string& out, std::string_view raw, const TextMap* map);

}  // namespace tha::dbase::detail
