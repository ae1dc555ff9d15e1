#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include "exchange/document_reading.h"
#include "exchange/xml_output.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha {
namespace detail {
namespace {

// ---------------------------------------------------------------------------------------------
// Input encodings

using Form = XmlEncoding::Form;

constexpr XmlEncoding kUtf8{Form::kUtf8};
constexpr XmlEncoding kUtf16LE{Form::kUtf16LE};
constexpr XmlEncoding kUtf16BE{Form::kUtf16BE};

constexpr std::string_view kAccepted =
    "se admiten UTF-8, UTF-16, US-ASCII, ISO-8859-1 a ISO-8859-16 y windows-1250 a windows-1258";

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view known) { return EqualIgnoringAsciiCase(name, known); });
}

bool IsPlainUtf16(std::string_view name) { return IsOneOf(name, {"UTF-16", "UTF16"}); }

// The encoding a declaration names, when it is one we read and write.
std::optional<XmlEncoding> KnownEncoding(std::string_view name) {
  if (IsOneOf(name, {"UTF-8", "UTF8"})) return kUtf8;
  if (IsPlainUtf16(name) || IsOneOf(name, {"UTF-16LE", "UTF16LE"})) return kUtf16LE;
  if (IsOneOf(name, {"UTF-16BE", "UTF16BE"})) return kUtf16BE;
  if (const SingleByteCharset* charset = FindSingleByteCharset(name)) {
    return XmlEncoding{Form::kSingleByte, charset};
  }
  return std::nullopt;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named by the XML declaration at the start of ASCII-compatible text: empty when
// there is no declaration or it names none; nullopt when the declaration is malformed.
std::optional<std::string> DeclaredEncodingName(std::string_view text) {
  if (text.size() < 6 || text.substr(0, 5) != "<?xml" || !IsXmlSpace(text[5])) return "";
  std::string encoding;
  std::size_t i = 5;
  const auto skip_space = [&] {
    while (i < text.size() && IsXmlSpace(text[i])) ++i;
  };
  for (;;) {
    skip_space();
    if (text.substr(i, 2) == "?>") return encoding;
    const std::size_t name_start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                               text[i] == '_' || text[i] == '-' || text[i] == '.')) {
      ++i;
    }
    const std::string_view name = text.substr(name_start, i - name_start);
    skip_space();
    if (name.empty() || i >= text.size() || text[i] != '=') return std::nullopt;
    ++i;
    skip_space();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
    const char quote = text[i++];
    const std::size_t value_end = text.find(quote, i);
    if (value_end == std::string_view::npos) return std::nullopt;
    if (name == "encoding") encoding = std::string(text.substr(i, value_end - i));
    i = value_end + 1;
  }
}

// The end of the run of bytes 0x20 to 0x7F from `pos`, eight bytes at a time: characters that
// every encoding we read writes alike, and that XML allows.
std::size_t SkipPrintableAscii(std::string_view text, std::size_t pos) {
  // A byte below 0x20 borrows in the subtraction and sets its top bit, as does one of 0x80 or
  // more by itself; a borrow reaches a higher byte only when such a byte is there anyway.
  for (std::uint64_t word = 0; pos + 8 <= text.size(); pos += 8) {
    std::memcpy(&word, text.data() + pos, 8);
    if (((word - 0x2020202020202020u) | word) & 0x8080808080808080u) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) >= 0x20 &&
         static_cast<unsigned char>(text[pos]) < 0x80) {
    ++pos;
  }
  return pos;
}

// Turns the file's bytes into the UTF-8 text pugixml parses, refusing bytes that are not valid in
// the file's encoding and characters that XML does not allow.
class InputDecoder {
 public:
  InputDecoder(std::string_view name, std::string_view bytes) : name_(name), bytes_(bytes) {}

  // The text of the bytes from `start`; for UTF-8 the checked bytes themselves, moved out of
  // `bytes` (which the decoder must not read afterwards).
  std::string Decode(const XmlEncoding& encoding, std::size_t start, std::string& bytes) {
    start_ = start;
    std::string_view body = bytes_.substr(start);
    switch (encoding.form) {
      case Form::kUtf8:
        CheckUtf8Body(body);
        return start == 0 ? std::move(bytes) : std::string(body);
      case Form::kUtf16LE:
      case Form::kUtf16BE: return DecodeUtf16Body(body, encoding);
      case Form::kSingleByte:
        if (DecodeSingleByteInPlace(bytes, start, *encoding.charset)) return std::move(bytes);
        return DecodeSingleByteBody(body, encoding);
    }
    return {};
  }

 private:
  void CheckChar(char32_t code_point, std::string_view text_so_far) const {
    if (!IsXmlChar(code_point)) {
      ThrowNotWellFormed(
          name_, "contiene un carácter no permitido (" + HexCodePoint(code_point) + ")",
          text_so_far, text_so_far.size());
    }
  }

  [[noreturn]] void ThrowInvalidBytes(const XmlEncoding& encoding, std::size_t body_offset,
                                      std::string_view text_so_far) const {
    throw ExchangeError(
        "El archivo " + QuotedPath(name_) + " contiene bytes no válidos para la codificación " +
        std::string(encoding.Name()) + " en el byte " + std::to_string(start_ + body_offset) + " " +
        Where(text_so_far, text_so_far.size()) + ".");
  }

  // UTF-8 is taken as it is once checked: the caller keeps the bytes.
  void CheckUtf8Body(std::string_view body) const {
    std::size_t pos = 0;
    while (pos < body.size()) {
      pos = SkipPrintableAscii(body, pos);
      if (pos == body.size()) break;
      const std::size_t char_start = pos;
      const char32_t code_point = DecodeUtf8(body, pos);
      if (code_point == kInvalidCodePoint) {
        ThrowInvalidBytes(kUtf8, char_start, body.substr(0, char_start));
      }
      if (code_point < 0x20 || code_point >= 0xD800) {
        CheckChar(code_point, body.substr(0, char_start));
      }
    }
  }

  // Decodes a single-byte text where it lies, when every byte is valid and a character XML
  // allows: each byte past ASCII grows into its UTF-8 from the end backwards, so that no byte is
  // overwritten before it is read, and no second copy of the document is made. Leaves `bytes`
  // untouched and returns false otherwise, for DecodeSingleByteBody to name the fault.
  static bool DecodeSingleByteInPlace(std::string& bytes, std::size_t start,
                                      const SingleByteCharset& charset) {
    const std::string_view view(bytes);
    std::size_t grows = 0;
    char encoded[4];
    for (std::size_t pos = SkipPrintableAscii(view, start); pos < view.size();
         pos = SkipPrintableAscii(view, pos + 1)) {
      if (IsXmlSpace(view[pos])) continue;
      const unsigned char byte = static_cast<unsigned char>(view[pos]);
      const char32_t code_point = charset.CodePoint(byte);
      if (code_point == kInvalidCodePoint || !IsXmlChar(code_point) ||
          (byte < 0x80 && code_point != byte)) {
        return false;
      }
      grows += EncodeUtf8(code_point, encoded) - 1;
    }
    // Every byte below 0x80 stands for itself from here on.
    std::size_t read = bytes.size();
    std::size_t write = read + grows;
    bytes.resize(write);
    char* const data = bytes.data();
    while (write != read) {
      std::uint64_t word = 0;
      if (read - start >= 8) {
        std::memcpy(&word, data + read - 8, 8);
        if ((word & 0x8080808080808080u) == 0) {
          read -= 8;
          write -= 8;
          std::memcpy(data + write, &word, 8);
          continue;
        }
      }
      const unsigned char byte = static_cast<unsigned char>(data[--read]);
      if (byte < 0x80) {
        data[--write] = static_cast<char>(byte);
        continue;
      }
      const std::size_t length = EncodeUtf8(charset.CodePoint(byte), encoded);
      write -= length;
      std::memcpy(data + write, encoded, length);
    }
    bytes.erase(0, start);
    return true;
  }

  std::string DecodeSingleByteBody(std::string_view body, const XmlEncoding& encoding) const {
    const SingleByteCharset& charset = *encoding.charset;
    std::string text;
    text.reserve(body.size() + body.size() / 8);
    std::size_t pos = 0;
    while (pos < body.size()) {
      // Runs of plain ASCII and line ends, most of a file, are copied whole.
      const std::size_t run_start = pos;
      for (pos = SkipPrintableAscii(body, pos); pos < body.size() && IsXmlSpace(body[pos]);) {
        pos = SkipPrintableAscii(body, pos + 1);
      }
      text.append(body.substr(run_start, pos - run_start));
      if (pos == body.size()) break;
      const char32_t code_point = charset.CodePoint(static_cast<unsigned char>(body[pos]));
      if (code_point == kInvalidCodePoint) ThrowInvalidBytes(encoding, pos, text);
      ++pos;
      CheckChar(code_point, text);
      AppendUtf8(text, code_point);
    }
    return text;
  }

  std::string DecodeUtf16Body(std::string_view body, const XmlEncoding& encoding) const {
    const bool big_endian = encoding.form == Form::kUtf16BE;
    const auto unit_at = [&](std::size_t i) -> char32_t {
      const auto first = static_cast<unsigned char>(body[i]);
      const auto second = static_cast<unsigned char>(body[i + 1]);
      return big_endian ? (first << 8) | second : (second << 8) | first;
    };
    std::string text;
    text.reserve(body.size() / 2);
    std::size_t i = 0;
    while (i + 1 < body.size()) {
      char32_t code_point = unit_at(i);
      std::size_t length = 2;
      if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 3 < body.size()) {
        const char32_t low = unit_at(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
          length = 4;
        }
      }
      if (code_point >= 0xD800 && code_point <= 0xDFFF) ThrowInvalidBytes(encoding, i, text);
      CheckChar(code_point, text);
      AppendUtf8(text, code_point);
      i += length;
    }
    if (i < body.size()) ThrowInvalidBytes(encoding, i, text);
    return text;
  }

  std::string_view name_;
  std::string_view bytes_;
  std::size_t start_ = 0;
};


// How the first bytes show a file is written: by a byte order mark or, for UTF-16 without one,
// by its first characters.
struct Mark {
  std::optional<XmlEncoding> encoding;  // none: as the declaration says
  std::size_t length = 0;               // of the byte order mark
};

Mark FindMark(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return {kUtf8, 3};
  if (StartsWith(bytes, "\xFF\xFE"sv)) return {kUtf16LE, 2};
  if (StartsWith(bytes, "\xFE\xFF"sv)) return {kUtf16BE, 2};
  if (StartsWith(bytes, "<\0?\0"sv)) return {kUtf16LE, 0};
  if (StartsWith(bytes, "\0<\0?"sv)) return {kUtf16BE, 0};
  return {};
}

const char* ByteOrderName(Form form) {
  switch (form) {
    case Form::kUtf16LE: return "UTF-16LE";
    case Form::kUtf16BE: return "UTF-16BE";
    default: return "UTF-8";
  }
}

// A declaration must name the encoding the mark shows; a plain "UTF-16" names either order.
void CheckMarkAgrees(const Mark& mark, const XmlEncoding& declared, std::string_view declared_name,
                     const std::string& name) {
  const XmlEncoding& shown = *mark.encoding;
  if (declared == shown || (IsPlainUtf16(declared_name) && shown.form != Form::kUtf8)) return;
  const char* found =
      mark.length > 0 ? "empieza con la marca de orden de bytes de " : "está escrito en ";
  throw ExchangeError("El archivo " + QuotedPath(name) + " declara la codificación " +
                      QuotedUtf8(declared_name) + " pero " + found + ByteOrderName(shown.form) +
                      ".");
}

}  // namespace

DecodedInput DecodeInput(std::string bytes, const std::string& name) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) {
    throw ExchangeError("El archivo " + QuotedPath(name) +
                        " está en UTF-32, una codificación que no se admite (" +
                        std::string(kAccepted) + ").");
  }
  const Mark mark = FindMark(bytes);
  const bool utf16 = mark.encoding && mark.encoding->form != Form::kUtf8;

  InputDecoder decoder(name, bytes);
  DecodedInput decoded;
  // UTF-16 is decoded to find its declaration; the other encodings write it in ASCII.
  std::optional<std::string> declared;
  if (utf16) {
    decoded.text = decoder.Decode(*mark.encoding, mark.length, bytes);
    declared = DeclaredEncodingName(decoded.text);
  } else {
    declared = DeclaredEncodingName(std::string_view(bytes).substr(mark.length));
  }
  if (!declared) {
    ThrowNotWellFormed(name, "la declaración XML está mal formada", decoded.text, 0);
  }

  XmlEncoding encoding = kUtf8;
  if (!declared->empty()) {
    const std::optional<XmlEncoding> known = KnownEncoding(*declared);
    if (!known) {
      throw ExchangeError("El archivo " + QuotedPath(name) + " declara la codificación " +
                          QuotedUtf8(*declared) + ", que no se admite (" + std::string(kAccepted) +
                          ").");
    }
    encoding = *known;
    if (mark.encoding) {
      CheckMarkAgrees(mark, encoding, *declared, name);
      // A plain "UTF-16" is written back in the byte order it was read in.
      encoding = *mark.encoding;
    }
  }
  decoded.save_encoding = encoding;

  if (!utf16) {
    if (encoding.form == Form::kUtf16LE || encoding.form == Form::kUtf16BE) {
      throw ExchangeError("El archivo " + QuotedPath(name) + " declara la codificación " +
                          QuotedUtf8(*declared) + " pero no está escrito en UTF-16.");
    }
    decoded.text = decoder.Decode(encoding, mark.length, bytes);
  }
  return decoded;
}

}  // namespace detail

std::string_view XmlEncoding::Name() const {
  switch (form) {
    case Form::kUtf8: return "UTF-8";
    case Form::kUtf16LE:
    case Form::kUtf16BE: return "UTF-16";
    case Form::kSingleByte: return charset->Name();
  }
  return {};
}

}  // namespace tha
