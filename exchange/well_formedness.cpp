/*
 * Finds faults that pugixml's parser lets through and raises them as ExchangeError with a line and
 * a column. CheckTopLevel looks at the document's direct children, CheckReferencesAndValues scans
 * the raw text for bad references and for '<' in attribute values, and CheckElements walks the
 * tree for excessive depth and repeated attributes. CheckElements also settles which of several
 * errors is reported, and runs the text scan itself when a value it had to look at holds a '<'.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "exchange/document_reading.h"

namespace tha::detail {
namespace {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Line and column (in characters, from 1) of a byte offset of UTF-8 text.
TextPosition Locate(std::string_view text, std::size_t offset) {
  TextPosition position;
  // An offset past the end, std::string_view::npos included, means the end of the text.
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

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// pugixml decodes the five predefined entities and character references and leaves anything else
// beginning with '&' as literal text; XML calls that an error, and so do we.
void CheckReference(std::string_view text, std::size_t amp, const std::string& name) {
  const std::size_t semicolon = text.find(';', amp);
  // A missing ';', or one more than 64 bytes away, leaves the body empty, which matches none of
  // the cases below and ends in the last error.
  const std::string_view body = semicolon == std::string_view::npos || semicolon - amp > 64
                                    ? std::string_view()
                                    : text.substr(amp + 1, semicolon - amp - 1);
  if (body == "lt" || body == "gt" || body == "amp" || body == "apos" || body == "quot") return;
  const std::string reference = "'&" + std::string(body) + ";'";
  if (!body.empty() && body[0] == '#') {
    // Only a lower-case 'x' marks hexadecimal, as in XML: in "&#X41;" the 'X' is taken for a
    // decimal digit and fails.
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    char32_t value = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
      if (!IsDigit(c, hex)) valid = false;
      if (!valid) break;
      // Digits sort before letters in ASCII, and setting bit 0x20 turns 'A' to 'F' into lower
      // case. "E9" gives 14, then 14 * 16 + 9 = 233.
      const char32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      // Stopping at 0x110000, one past the last Unicode code point, keeps a long run of digits
      // from wrapping round to a valid value; the largest intermediate, 0x110000 * 16 + 15, still
      // fits in 32 bits.
      value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (valid && IsXmlChar(value)) return;
    ThrowNotWellFormed(name, "la referencia de carácter " + reference + " no es válida", text, amp);
  }
  // This loose test of a name only picks between two messages; both paths throw.
  const bool is_name = !body.empty() && std::all_of(body.begin(), body.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':' || static_cast<unsigned char>(c) >= 0x80;
  });
  if (is_name) {
    ThrowNotWellFormed(name, "hace referencia a la entidad no declarada " + reference, text, amp);
  }
  ThrowNotWellFormed(name, "tiene un '&' que no empieza ninguna referencia", text, amp);
}

// The platform's files are a handful of levels deep.
constexpr std::size_t kMaxDepth = 1000;

}  // namespace

std::string Where(std::string_view text, std::size_t offset) {
  const TextPosition position = Locate(text, offset);
  return "(línea " + std::to_string(position.line) + ", columna " +
         std::to_string(position.column) + ")";
}

[[noreturn]] void ThrowNotWellFormed(std::string_view name, std::string_view what,
                                     std::string_view text, std::size_t offset) {
  throw ExchangeError("El archivo " + QuotedPath(name) + " no es un XML bien formado: " +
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

void CheckTopLevel(const pugi::xml_document& xml, const std::string& name, TextAsRead& text) {
  bool has_root = false;
  bool first = true;
  for (const pugi::xml_node node : xml.children()) {
    // offset_debug gives -1 when pugixml has no offset for the node; that counts as the start of
    // the text.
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
        // The node's offset lies past the opening of the declaration, so the search runs backwards
        // from it to where "<!DOCTYPE" starts.
        throw ExchangeError("El archivo " + QuotedPath(name) +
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

void CheckReferencesAndValues(std::string_view text, const std::string& name) {
  const auto skip_to = [&](std::size_t from, std::string_view end) {
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  // These two say where `i` stands: in content, in a tag, or in a quoted value, where `quote`
  // holds the closing character and `in_tag` stays true. In the value "x&lt;>y" the '&' is
  // checked, the '>' passes as plain text, and the closing quote returns the scan to the tag.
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
        // The search begins past the opener, so its own dashes cannot serve in the terminator.
        // Comments, CDATA sections and processing instructions are jumped over because '&' and '<'
        // are literal in them.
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

// With `values_checked` true the text scan is taken as done, and values are not searched for '<'.
// `reference_error` holds an error found earlier, or null, and waits until the depth has been
// checked.
void CheckElements(const pugi::xml_document& xml, const std::string& name, TextAsRead& text,
                   bool values_checked, const std::exception_ptr& reference_error) {
  bool less_than_in_value = false;
  pugi::xml_node repeated_attribute;  // the first element that gives an attribute twice
  std::string_view repeated_name;     // and the attribute's name
  std::vector<std::string_view> names;
  const auto check_attributes = [&](pugi::xml_node node) {
    const pugi::xml_attribute first = node.first_attribute();
    if (!first) return;
    if (!values_checked && !less_than_in_value) {
      for (pugi::xml_attribute at = first; at; at = at.next_attribute()) {
        // The value is already decoded, so a '<' here may come from a legal "&lt;". It is only a
        // reason to scan the raw text later, which tells the two apart.
        if (std::strchr(at.value(), '<') != nullptr) less_than_in_value = true;
      }
    }
    if (repeated_attribute || !first.next_attribute()) return;
    names.clear();
    for (const pugi::xml_attribute attribute : node.attributes()) names.push_back(attribute.name());
    // Sorting puts equal names side by side. If several names repeat, the first in sorted order is
    // reported.
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end()) return;
    repeated_attribute = node;
    repeated_name = *twice;
  };

  // pugixml walks the tree itself (in a loop, not by recursion), without a call of ours per
  // step; the walk stops at the first node nested too deep. An element's first text is its value
  // and lies one level below it.
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(const decltype(check_attributes)& check) : check(check) {}
    bool for_each(pugi::xml_node& node) override {
      const auto level = static_cast<std::size_t>(depth());
      if (level > kMaxDepth) {
        too_deep = node.offset_debug();
        return false;
      }
      if (node.type() != pugi::node_element) return true;
      // The root element is at level 0. An element at level 1000 is itself allowed, but text
      // stored in it counts as level 1001 and is not.
      if (level == kMaxDepth && *node.value() != '\0') {
        // Both point into the parsed text: the name at its offset, the text at its own.
        too_deep = node.value() - (node.name() - node.offset_debug());
        return false;
      }
      check(node);
      return true;
    }
    const decltype(check_attributes)& check;
    std::optional<std::ptrdiff_t> too_deep;
  } walker(check_attributes);
  pugi::xml_node root = xml;
  root.traverse(walker);
  if (walker.too_deep) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(*walker.too_deep, 0));
    throw ExchangeError("El archivo " + QuotedPath(name) + " tiene elementos anidados a más de " +
                        std::to_string(kMaxDepth) + " niveles " + Where(text(), offset) +
                        "; no es un archivo de intercambio de Aulexa.");
  }

  // Excess depth has been ruled out by now. The saved error goes before the '<' scan, and a
  // repeated attribute comes last, whatever their places in the file.
  if (reference_error) std::rethrow_exception(reference_error);
  if (less_than_in_value) CheckReferencesAndValues(text(), name);
  if (repeated_attribute) {
    // The position given is the element's, not that of the attribute.
    const auto offset =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(repeated_attribute.offset_debug(), 0));
    ThrowNotWellFormed(name, "el atributo " + QuotedUtf8(repeated_name) + " aparece dos veces",
                       text(), offset);
  }
}

}  // namespace tha::detail
