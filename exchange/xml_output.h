// The written form of an exchange document: pugixml's raw UTF-8 output turned into the bytes of
// the document's encoding. Private to exchange/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "exchange/exchange_document.h"

namespace tha::detail {

// "U+00E9": a code point as messages name it.
std::string HexCodePoint(char32_t code_point);

// The tree as pugixml writes it, raw and in UTF-8. No declaration of pugixml's own: the tree's
// declaration, if any, is the one written.
std::string PrintRaw(const pugi::xml_document& xml);

// Appends `utf8`, a text or an attribute's value already escaped as pugixml writes them, in the
// bytes of `encoding` (UTF-8 or a single-byte charset), as OutputEncoder writes it there: a
// carriage return and a character the charset lacks become references. Text that is not UTF-8
// throws ExchangeError naming its byte, `base` being where `utf8` begins in the written document.
void AppendEncodedText(std::string_view utf8, const XmlEncoding& encoding, std::size_t base,
                       std::string& out);

// Encodes the output piece by piece. Every piece must end outside any tag, comment, CDATA section
// and processing instruction: the pieces then give the bytes the whole text would give.
//
// A carriage return in text, which pugixml writes raw and a reader would turn into a line feed,
// becomes a character reference; so does, in an 8-bit encoding, a character the encoding lacks.
// Elsewhere (names, comments, CDATA, processing instructions) such a character cannot be written
// at all and throws ExchangeError, as does text that is not UTF-8.
class OutputEncoder {
 public:
  explicit OutputEncoder(XmlEncoding encoding) : encoding_(encoding) {}

  // The piece's bytes: the piece itself where they are the same (most pieces of a timetable),
  // otherwise `scratch` with them. UTF-16's byte order mark goes before the first piece.
  std::string_view Encode(std::string_view utf8, std::string& scratch);

  // Counts `bytes` written in the encoding's own bytes by someone else, for the errors' offsets.
  void Skip(std::size_t bytes) { offset_ += bytes; }

 private:
  XmlEncoding encoding_;
  std::size_t offset_ = 0;  // UTF-8 bytes encoded before the piece, for the errors
  bool bom_written_ = false;
};

}  // namespace tha::detail
