#include "exchange/exchange_document.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "storage/file_system.h"
#include "text/text_encoding.h"
#include "exchange/xml_output.h"

namespace tha {
namespace {

// The declaration and the top-level comments and processing instructions are kept so that a save
// writes them back; DOCTYPE nodes are kept only to be refused. As a fragment, pugixml keeps text
// outside the root instead of dropping it, so that it can be refused too.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_fragment;

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Line and column (in characters, from 1) of a byte offset of UTF-8 text.
TextPosition Locate(std::string_view text, std::size_t offset) {
  TextPosition position;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

std::string Where(std::string_view text, std::size_t offset) {
  const TextPosition position = Locate(text, offset);
  return "(línea " + std::to_string(position.line) + ", columna " +
         std::to_string(position.column) + ")";
}

[[noreturn]] void ThrowNotWellFormed(std::string_view name, std::string_view what,
                                     std::string_view text, std::size_t offset) {
  throw ExchangeError("El archivo " + Quoted(name) + " no es un XML bien formado: " +
                      std::string(what) + " " + Where(text, offset) + ".");
}

const char* DescribeParseStatus(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory: return "no hay memoria suficiente para leerlo";
    case pugi::status_unrecognized_tag: return "etiqueta no reconocida";
    case pugi::status_bad_pi: return "declaración XML o instrucción de proceso mal formada";
    case pugi::status_bad_comment: return "comentario mal formado";
    case pugi::status_bad_cdata: return "sección CDATA mal formada";
    case pugi::status_bad_doctype: return "declaración de tipo de documento mal formada";
    case pugi::status_bad_pcdata: return "texto mal formado";
    case pugi::status_bad_start_element: return "etiqueta de apertura mal formada";
    case pugi::status_bad_attribute: return "atributo mal formado";
    case pugi::status_bad_end_element: return "etiqueta de cierre mal formada";
    case pugi::status_end_element_mismatch:
      return "una etiqueta de cierre no corresponde a la de apertura, o falta";
    case pugi::status_no_document_element: return "falta el elemento raíz";
    default: return "error interno del analizador XML";
  }
}

// Code points XML 1.0 allows in a document.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// ---------------------------------------------------------------------------------------------
// Input encodings

using Form = XmlEncoding::Form;

constexpr XmlEncoding kUtf8{Form::kUtf8};
constexpr XmlEncoding kUtf16LE{Form::kUtf16LE};
constexpr XmlEncoding kUtf16BE{Form::kUtf16BE};

constexpr std::string_view kAccepted =
    "se admiten UTF-8, UTF-16, US-ASCII, ISO-8859-1 a ISO-8859-16 y windows-1250 a windows-1258";

bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(static_cast<unsigned char>(x)) ==
                  FoldCase(static_cast<unsigned char>(y));
         });
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view known) { return EqualsAsciiIgnoringCase(name, known); });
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
      case Form::kSingleByte: return DecodeSingleByteBody(body, encoding);
    }
    return {};
  }

 private:
  void CheckChar(char32_t code_point, std::string_view text_so_far) const {
    if (!IsXmlChar(code_point)) {
      ThrowNotWellFormed(
          name_, "contiene un carácter no permitido (" + detail::HexCodePoint(code_point) + ")",
          text_so_far, text_so_far.size());
    }
  }

  [[noreturn]] void ThrowInvalidBytes(const XmlEncoding& encoding, std::size_t body_offset,
                                      std::string_view text_so_far) const {
    throw ExchangeError(
        "El archivo " + Quoted(name_) + " contiene bytes no válidos para la codificación " +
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

struct DecodedInput {
  std::string text;  // UTF-8, without a byte order mark
  XmlEncoding save_encoding;
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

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
  throw ExchangeError("El archivo " + Quoted(name) + " declara la codificación " +
                      Quoted(declared_name) + " pero " + found + ByteOrderName(shown.form) + ".");
}

// The byte order mark (or, for UTF-16 without one, the first characters) decides how the bytes
// are read, and the declaration must agree with it; without either, the declaration decides. The
// declaration alone decides how a save writes.
DecodedInput DecodeInput(std::string bytes, const std::string& name) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) {
    throw ExchangeError("El archivo " + Quoted(name) +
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
      throw ExchangeError("El archivo " + Quoted(name) + " declara la codificación " +
                          Quoted(*declared) + ", que no se admite (" + std::string(kAccepted) +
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
      throw ExchangeError("El archivo " + Quoted(name) + " declara la codificación " +
                          Quoted(*declared) + " pero no está escrito en UTF-16.");
    }
    decoded.text = decoder.Decode(encoding, mark.length, bytes);
  }
  return decoded;
}

// ---------------------------------------------------------------------------------------------
// Checks pugixml leaves to us

// The text of the file as it was read, for the positions in messages: pugixml parses in place and
// changes the text it parses. Read and decoded again only when a message needs it.
class TextAsRead {
 public:
  TextAsRead(const std::function<std::string()>& read, const std::string& name)
      : read_(read), name_(name) {}
  std::string_view operator()() {
    if (!text_) text_ = DecodeInput(read_(), name_).text;
    return *text_;
  }

 private:
  const std::function<std::string()>& read_;
  const std::string& name_;
  std::optional<std::string> text_;
};

// One root element, nothing but comments and processing instructions around it, the declaration
// only at the very start, and no DOCTYPE: the platform's files carry none, and nothing in one is
// ever fetched or expanded.
void CheckTopLevel(const pugi::xml_document& xml, const std::string& name, TextAsRead& text) {
  bool has_root = false;
  bool first = true;
  for (const pugi::xml_node node : xml.children()) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
    switch (node.type()) {
      case pugi::node_declaration:
        // offset_debug points at the name, two characters after "<?".
        if (!first || offset != 2) {
          ThrowNotWellFormed(name, "la declaración XML solo puede ir al principio del archivo",
                             text(), offset >= 2 ? offset - 2 : 0);
        }
        break;
      case pugi::node_doctype:
        throw ExchangeError("El archivo " + Quoted(name) +
                            " contiene una declaración de tipo de documento (DOCTYPE), que no se "
                            "admite " +
                            Where(text(), text().rfind("<!DOCTYPE", offset)) + ".");
      case pugi::node_element:
        if (has_root) ThrowNotWellFormed(name, "tiene más de un elemento raíz", text(), offset);
        has_root = true;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        ThrowNotWellFormed(name, "hay texto fuera del elemento raíz", text(), offset);
      default: break;
    }
    first = false;
  }
  if (!has_root) ThrowNotWellFormed(name, "falta el elemento raíz", text(), text().size());
}

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// pugixml decodes the five predefined entities and character references and leaves anything else
// beginning with '&' as literal text; XML calls that an error, and so do we.
void CheckReference(std::string_view text, std::size_t amp, const std::string& name) {
  const std::size_t semicolon = text.find(';', amp);
  const std::string_view body = semicolon == std::string_view::npos || semicolon - amp > 64
                                    ? std::string_view()
                                    : text.substr(amp + 1, semicolon - amp - 1);
  if (body == "lt" || body == "gt" || body == "amp" || body == "apos" || body == "quot") return;
  const std::string reference = "'&" + std::string(body) + ";'";
  if (!body.empty() && body[0] == '#') {
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    char32_t value = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
      if (!IsDigit(c, hex)) valid = false;
      if (!valid) break;
      const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (valid && IsXmlChar(value)) return;
    ThrowNotWellFormed(name, "la referencia de carácter " + reference + " no es válida", text, amp);
  }
  const bool is_name = !body.empty() && std::all_of(body.begin(), body.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':' || static_cast<unsigned char>(c) >= 0x80;
  });
  if (is_name) {
    ThrowNotWellFormed(name, "hace referencia a la entidad no declarada " + reference, text, amp);
  }
  ThrowNotWellFormed(name, "tiene un '&' que no empieza ninguna referencia", text, amp);
}

// Walks the markup of a document pugixml accepted, checking every reference in text and attribute
// values, and refusing '<' inside an attribute value, which pugixml lets through.
void CheckReferencesAndValues(std::string_view text, const std::string& name) {
  const auto skip_to = [&](std::size_t from, std::string_view end) {
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  bool in_tag = false;
  char quote = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Characters that change nothing where they stand are passed over in a run.
    if (quote != 0) {
      while (i < text.size() && text[i] != quote && text[i] != '<' && text[i] != '&') ++i;
    } else if (in_tag) {
      while (i < text.size() && text[i] != '"' && text[i] != '\'' && text[i] != '>') ++i;
    } else {
      while (i < text.size() && text[i] != '<' && text[i] != '&') ++i;
    }
    if (i == text.size()) break;
    const char c = text[i];
    if (c == '&' && (quote != 0 || !in_tag)) {
      CheckReference(text, i, name);
    } else if (quote != 0) {
      if (c == quote) quote = 0;
      if (c == '<') ThrowNotWellFormed(name, "un valor de atributo contiene '<'", text, i);
    } else if (in_tag) {
      if (c == '"' || c == '\'') quote = c;
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      const std::string_view rest = text.substr(i);
      const bool markup_declaration = rest.size() > 1 && (rest[1] == '!' || rest[1] == '?');
      if (markup_declaration && StartsWith(rest, "<!--")) {
        i = skip_to(i + 4, "-->");
        continue;
      }
      if (markup_declaration && StartsWith(rest, "<![CDATA[")) {
        i = skip_to(i + 9, "]]>");
        continue;
      }
      if (markup_declaration && StartsWith(rest, "<?")) {
        i = skip_to(i + 2, "?>");
        continue;
      }
      in_tag = true;
    }
    ++i;
  }
}

// Pre-order walk of the nodes under `root`, without recursion: the depth of a file is not ours to
// choose.
template <typename Visit>
void ForEachDescendant(pugi::xml_node root, Visit visit) {
  pugi::xml_node node = root.first_child();
  while (node) {
    visit(node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    node = node == root ? pugi::xml_node() : node.next_sibling();
  }
}

// The platform's files are a handful of levels deep; thousands of levels are no exchange file,
// and would make any reader that recurses run out of stack.
constexpr std::size_t kMaxDepth = 1000;

void CheckDepth(const pugi::xml_document& xml, const std::string& name, TextAsRead& text) {
  std::size_t depth = 0;
  pugi::xml_node node = xml.first_child();
  while (node) {
    if (node.first_child()) {
      node = node.first_child();
      if (++depth > kMaxDepth) {
        const auto offset =
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
        throw ExchangeError("El archivo " + Quoted(name) + " tiene elementos anidados a más de " +
                            std::to_string(kMaxDepth) + " niveles " + Where(text(), offset) +
                            "; no es un archivo de intercambio de Aulexa.");
      }
      continue;
    }
    while (node.parent() != xml && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    node = node.next_sibling();
  }
}

void CheckUniqueAttributes(const pugi::xml_document& xml, const std::string& name,
                           TextAsRead& text) {
  std::vector<std::string_view> names;
  ForEachDescendant(xml, [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element || !node.first_attribute() ||
        !node.first_attribute().next_attribute()) {
      return;
    }
    names.clear();
    for (const pugi::xml_attribute attribute : node.attributes()) names.push_back(attribute.name());
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end()) {
      ThrowNotWellFormed(
          name, "el atributo " + Quoted(*twice) + " aparece dos veces", text(),
          static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0)));
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Text of nodes

std::string Utf8Text(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi: return node.value();
    default: break;
  }
  std::string text;
  ForEachDescendant(node, [&](pugi::xml_node descendant) {
    if (descendant.type() == pugi::node_pcdata || descendant.type() == pugi::node_cdata) {
      text += descendant.value();
    }
  });
  return text;
}

// The same as a view: into the tree when the node holds a single text, as a field does, and
// otherwise into `storage`.
std::string_view Utf8TextView(pugi::xml_node node, std::string& storage) {
  if (node.type() == pugi::node_element) {
    const pugi::xml_node child = node.first_child();
    if (!child) return {};
    if (!child.next_sibling() &&
        (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)) {
      return child.value();
    }
  }
  storage = Utf8Text(node);
  return storage;
}

const pugi::xpath_query& CompiledQuery(std::string_view path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<pugi::xpath_query>, std::less<>> cache;
  const std::lock_guard lock(mutex);
  auto found = cache.find(path);
  if (found == cache.end()) {
    std::string key(path);
    const auto invalid = [&](std::string_view why) {
      return ExchangeError("La ruta de sección " + Quoted(key) +
                           " no es válida: " + std::string(why) + ".");
    };
    std::unique_ptr<pugi::xpath_query> query;
    try {
      query = std::make_unique<pugi::xpath_query>(key.c_str());
    } catch (const pugi::xpath_exception& error) {
      throw invalid(error.what());
    }
    if (!query->result()) throw invalid(query->result().description());
    if (query->return_type() != pugi::xpath_type_node_set) throw invalid("no selecciona nodos");
    found = cache.emplace(std::move(key), std::move(query)).first;
  }
  return *found->second;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

std::string_view XmlEncoding::Name() const {
  switch (form) {
    case Form::kUtf8: return "UTF-8";
    case Form::kUtf16LE:
    case Form::kUtf16BE: return "UTF-16";
    case Form::kSingleByte: return charset->Name();
  }
  return {};
}

ExchangeDocument ExchangeDocument::Load(const std::filesystem::path& file) {
  const std::string name = files::PathText(file);
  std::error_code status_error;
  const auto status = std::filesystem::status(file, status_error);
  if (!std::filesystem::exists(status)) {
    throw ExchangeError("No existe el archivo " + Quoted(name) + ".");
  }
  if (std::filesystem::is_directory(status)) {
    throw ExchangeError("No se pudo leer el archivo " + Quoted(name) + ": es una carpeta.");
  }
  // A school's exchange file is a few megabytes; reading a much larger one would only end in a
  // lack of memory.
  constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 30;
  const std::uintmax_t size = std::filesystem::file_size(file, status_error);
  if (!status_error && size > kMaxBytes) {
    throw ExchangeError("El archivo " + Quoted(name) + " ocupa " +
                        std::to_string(size >> 20) +
                        " MB; un archivo de intercambio de Aulexa no pasa de " +
                        std::to_string(kMaxBytes >> 20) + " MB.");
  }
  return FromBytes(
      [&] {
        try {
          return files::ReadWholeFile(file);
        } catch (const files::FileError& error) {
          throw ExchangeError(error.what());  // already names the file
        }
      },
      name);
}

ExchangeDocument ExchangeDocument::Parse(std::string_view bytes, const std::string& name) {
  return FromBytes([&] { return std::string(bytes); }, name);
}

ExchangeDocument ExchangeDocument::FromBytes(const std::function<std::string()>& read,
                                             const std::string& name) {
  DecodedInput input = DecodeInput(read(), name);
  ExchangeDocument document;
  document.encoding_ = input.save_encoding;
  document.text_ = std::make_unique<std::string>(std::move(input.text));
  std::string& text = *document.text_;
  // References are checked before the parse changes the text; an error among them is reported
  // only once the parse and the top level have passed, as it was when it was checked after them.
  std::exception_ptr reference_error;
  try {
    CheckReferencesAndValues(text, name);
  } catch (const ExchangeError&) {
    reference_error = std::current_exception();
  }
  const pugi::xml_parse_result result = document.xml_->load_buffer_inplace(
      text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  TextAsRead as_read(read, name);
  if (!result) {
    ThrowNotWellFormed(name, DescribeParseStatus(result.status), as_read(),
                       static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)));
  }
  CheckTopLevel(*document.xml_, name, as_read);
  CheckDepth(*document.xml_, name, as_read);
  if (reference_error) std::rethrow_exception(reference_error);
  CheckUniqueAttributes(*document.xml_, name, as_read);
  return document;
}

std::string ExchangeDocument::Serialize() const {
  std::string text = detail::PrintRaw(*xml_);
  std::string scratch;
  const std::string_view bytes = detail::OutputEncoder(encoding_).Encode(text, scratch);
  if (bytes.data() == text.data()) return text;
  return scratch;
}

void ExchangeDocument::Save(const std::filesystem::path& file) const {
  std::string bytes;
  try {
    bytes = Serialize();
  } catch (const ExchangeError& error) {
    throw ExchangeError("No se puede guardar el archivo " + Quoted(files::PathText(file)) + ": " +
                        error.what());
  }
  try {
    files::WriteFileAtomically(file, bytes);
  } catch (const files::FileError& error) {
    throw ExchangeError(error.what());  // already names the target
  }
}

NodeList SectionRecords(const ExchangeDocument& document, std::string_view section_path) {
  pugi::xpath_node_set selected = CompiledQuery(section_path).evaluate_node_set(document.Xml());
  selected.sort();
  NodeList records;
  records.reserve(selected.size());
  for (const pugi::xpath_node& item : selected) {
    if (item.node()) records.push_back(item.node());
  }
  return records;
}

NodeList RecordFields(pugi::xml_node record) {
  NodeList fields;
  for (const pugi::xml_node field : record.children("dato")) fields.push_back(field);
  return fields;
}

std::string FieldText(const NodeList& fields, std::size_t position) {
  if (position >= fields.size() || !fields[position]) return {};
  std::string storage;
  return Utf8ToCp1252(TrimControl(Utf8TextView(fields[position], storage)));
}

std::string RawFieldText(const NodeList& fields, std::size_t position) {
  if (position >= fields.size() || !fields[position]) return {};
  return NodeText(fields[position]);
}

std::string NodeText(pugi::xml_node node) {
  std::string storage;
  return Utf8ToCp1252(Utf8TextView(node, storage));
}

std::string ToXmlText(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

}  // namespace tha
