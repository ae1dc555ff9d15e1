/*
 * Turns UTF-8 XML into the bytes of the document's encoding. OutputEncoder::Encode chooses for
 * each piece whether to hand it back, rewrite it or convert it to UTF-16. RewriteOutput tracks the
 * markup context to know where a reference may replace a character, and AppendEncodedText uses it
 * for single texts. The encoder passes its running offset along as `base`, so pieces must come in
 * document order for errors to name the right byte.
 */
#include "exchange/xml_output.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/text_encoding.h"

namespace tha::detail {

namespace {

[[noreturn]] void ThrowBadTreeText(std::size_t offset) {
  throw ExchangeError("El documento contiene texto que no es UTF-8 válido (byte " +
                      std::to_string(offset) + " de su forma escrita).");
}

// The end of the run of ASCII bytes from `pos`, eight bytes at a time: the written document is
// mostly ASCII and may be a hundred megabytes.
std::size_t SkipAscii(std::string_view text, std::size_t pos) {
  for (std::uint64_t word = 0; pos + 8 <= text.size(); pos += 8) {
    std::memcpy(&word, text.data() + pos, 8);
    // The mask tests the high bit of eight bytes at once, whatever the byte order. On a hit `pos`
    // stays at the start of the word and the loop below finds the exact byte; that loop also
    // covers a tail shorter than eight.
    if (word & 0x8080808080808080u) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

void CheckUtf8(std::string_view text, std::size_t base) {
  for (std::size_t pos = SkipAscii(text, 0); pos < text.size(); pos = SkipAscii(text, pos)) {
    const std::size_t start = pos;
    if (DecodeUtf8(text, pos) == kInvalidCodePoint) ThrowBadTreeText(base + start);
  }
}

void AppendUtf16(std::string_view text, bool big_endian, bool with_bom, std::size_t base,
                 std::string& out) {
  // Two bytes per UTF-8 byte are enough, with two more for the byte order mark: ASCII takes
  // exactly that, and a four-byte sequence becomes only four bytes.
  out.reserve(out.size() + 2 + text.size() * 2);
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  if (with_bom) put(0xFEFF);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t code_point = DecodeUtf8(text, pos);
    if (code_point == kInvalidCodePoint) ThrowBadTreeText(base + start);
    if (code_point >= 0x10000) {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give 0xD83D and whose
      // lower ten give 0xDE00.
      put(0xD800 + ((code_point - 0x10000) >> 10));
      put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      put(code_point);
    }
  }
}

enum class Context { kText, kTag, kAttribute, kComment, kCData, kInstruction };

// For each context, the ASCII bytes that may change it or the output; the others are copied in
// runs.
using Stops = std::array<bool, 128>;

constexpr Stops StopsAt(std::string_view bytes) {
  Stops stops{};
  for (const char c : bytes) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}

// Indexed by the value of Context, so the order must match its enumerators. A byte that a case of
// RewriteOutput acts on must be listed here, or it is copied without that case seeing it.
constexpr std::array<Stops, 6> kStops = {StopsAt("<\r"), StopsAt("\"'>"), StopsAt("\"'"),
                                         StopsAt("-"),   StopsAt("]"),     StopsAt("?")};

// Appends `text` rewritten where it cannot stand as it is (see OutputEncoder).
void RewriteOutput(std::string_view text, const XmlEncoding& encoding, std::size_t base,
                   std::string& out) {
  Context context = Context::kText;
  char quote = 0;
  out.reserve(out.size() + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Stops& stops = kStops[static_cast<std::size_t>(context)];
    const std::size_t run = pos;
    while (pos < text.size()) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte >= 0x80 || stops[byte]) break;
      ++pos;
    }
    out.append(text.substr(run, pos - run));
    if (pos == text.size()) break;

    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      const std::string_view rest = text.substr(pos);
      std::size_t length = 1;
      switch (context) {
        case Context::kText:
          if (c == '\r') {
            out += "&#13;";
            ++pos;
            continue;
          }
          if (c != '<') break;
          // An opener is consumed whole, so that its own characters cannot count towards the
          // terminator, as the dashes of "<!-->" otherwise would.
          if (rest.starts_with("<!--")) {
            context = Context::kComment, length = 4;
          } else if (rest.starts_with("<![CDATA[")) {
            context = Context::kCData, length = 9;
          } else if (rest.starts_with("<?")) {
            context = Context::kInstruction, length = 2;
          } else {
            context = Context::kTag;
          }
          break;
        case Context::kTag:
          // Inside a value the context is kAttribute, so a '>' there does not end the tag, and the
          // other kind of quote does not end the value.
          if (c == '"' || c == '\'') context = Context::kAttribute, quote = c;
          if (c == '>') context = Context::kText;
          break;
        case Context::kAttribute:
          if (c == quote) context = Context::kTag;
          break;
        case Context::kComment:
          if (rest.starts_with("-->")) context = Context::kText, length = 3;
          break;
        case Context::kCData:
          if (rest.starts_with("]]>")) context = Context::kText, length = 3;
          break;
        case Context::kInstruction:
          if (rest.starts_with("?>")) context = Context::kText, length = 2;
          break;
      }
      out.append(rest.substr(0, length));
      pos += length;
      continue;
    }
    const std::size_t start = pos;
    const char32_t code_point = DecodeUtf8(text, pos);
    if (code_point == kInvalidCodePoint) ThrowBadTreeText(base + start);
    if (encoding.form != XmlEncoding::Form::kSingleByte) {
      out.append(text.substr(start, pos - start));
      continue;
    }
    // A negative result means that the charset lacks the character. U+20AC then becomes "&#8364;"
    // in text or in a value.
    const int byte = encoding.charset->Byte(code_point);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else if (context == Context::kText || context == Context::kAttribute) {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(code_point)) + ";";
    } else {
      throw ExchangeError("El carácter " + HexCodePoint(code_point) + " no se puede escribir en " +
                          std::string(encoding.Name()) +
                          " fuera de un texto o del valor de un atributo.");
    }
  }
}

class StringWriter final : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

}  // namespace

std::string PrintRaw(const pugi::xml_document& xml) {
  std::string text;
  StringWriter writer(text);
  xml.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return text;
}

// For a UTF-16 encoding this would append UTF-8 bytes, so the caller must not pass one.
void AppendEncodedText(std::string_view utf8, const XmlEncoding& encoding, std::size_t base,
                       std::string& out) {
  // Escaped text holds no '<': the rewriting stays in its text context throughout.
  RewriteOutput(utf8, encoding, base, out);
}

std::string HexCodePoint(char32_t code_point) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Four digits, or six above U+FFFF: 0xE9 gives "U+00E9" and 0x1F600 gives "U+01F600".
  for (int shift = code_point > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    hex += kDigits[(code_point >> shift) & 0xF];
  }
  return "U+" + hex;
}

// The result views either `utf8` or `scratch` and lasts only while that one is unchanged. `utf8`
// must not lie in `scratch`, which is cleared first.
std::string_view OutputEncoder::Encode(std::string_view utf8, std::string& scratch) {
  scratch.clear();
  const std::size_t base = offset_;
  offset_ += utf8.size();
  const bool has_carriage_return = utf8.find('\r') != std::string_view::npos;
  switch (encoding_.form) {
    case XmlEncoding::Form::kUtf8:
      if (has_carriage_return) {
        RewriteOutput(utf8, encoding_, base, scratch);
        return scratch;
      }
      // The piece is returned without being rewritten, so this is the only place where its bytes
      // get validated.
      CheckUtf8(utf8, base);
      return utf8;
    case XmlEncoding::Form::kUtf16LE:
    case XmlEncoding::Form::kUtf16BE: {
      std::string rewritten;
      if (has_carriage_return) {
        // The result has to be UTF-8 still, for AppendUtf16 to decode. Invalid text already throws
        // here, while offsets match the original piece. `rewritten` is declared outside the `if`
        // because `utf8` now views it.
        RewriteOutput(utf8, XmlEncoding{}, base, rewritten);
        utf8 = rewritten;
      }
      AppendUtf16(utf8, encoding_.form == XmlEncoding::Form::kUtf16BE, !bom_written_, base,
                  scratch);
      bom_written_ = true;
      return scratch;
    }
    case XmlEncoding::Form::kSingleByte:
      // ASCII is written unchanged in a single-byte charset, as RewriteOutput does too, so such a
      // piece needs no copy.
      if (!has_carriage_return && SkipAscii(utf8, 0) == utf8.size()) return utf8;
      RewriteOutput(utf8, encoding_, base, scratch);
      return scratch;
  }
  return utf8;
}

}  // namespace tha::detail
