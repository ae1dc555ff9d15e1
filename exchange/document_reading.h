// The pieces of reading an exchange file, shared by the document's own files: turning the bytes
// into UTF-8, the well-formedness checks pugixml leaves to us, and walking a tree.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "exchange/exchange_document.h"
#include "storage/file_system.h"

namespace tha::detail {

using files::QuotedPath;  // the document's file, named by the text it was read under

// A value of the document (an encoding's, a section's or an attribute's name) between apostrophes.
inline std::string QuotedUtf8(std::string_view utf8) { return "'" + std::string(utf8) + "'"; }

inline bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Code points XML 1.0 allows in a document.
inline bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// "(línea L, columna C)" of a byte offset of UTF-8 text.
std::string Where(std::string_view text, std::size_t offset);

[[noreturn]] void ThrowNotWellFormed(std::string_view name, std::string_view what,
                                     std::string_view text, std::size_t offset);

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

// ---------------------------------------------------------------------------------------------
// Input decoding

struct DecodedInput {
  std::string text;  // UTF-8, without a byte order mark
  XmlEncoding save_encoding;
};

// The byte order mark (or, for UTF-16 without one, the first characters) decides how the bytes
// are read, and the declaration must agree with it; without either, the declaration decides. The
// declaration alone decides how a save writes.
DecodedInput DecodeInput(std::string bytes, const std::string& name);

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

const char* DescribeParseStatus(pugi::xml_parse_status status);

// One root element, nothing but comments and processing instructions around it, the declaration
// only at the very start, and no DOCTYPE: the platform's files carry none, and nothing in one is
// ever fetched or expanded.
void CheckTopLevel(const pugi::xml_document& xml, const std::string& name, TextAsRead& text);

// Walks the markup of a document pugixml accepted, checking every reference in text and attribute
// values, and refusing '<' inside an attribute value, which pugixml lets through.
void CheckReferencesAndValues(std::string_view text, const std::string& name);

// The checks that walk the elements, in one walk over the tree, each error in this order:
// nesting thousands of levels deep (the platform's files are a handful of levels deep, and such a
// file would make any reader that recurses run out of stack); then `reference_error`, what
// CheckReferencesAndValues found before the parse; then, where the text had no '&' and that walk
// was left out, a '<' in an attribute value (without references a value is the text's own, and
// the text as read is walked again for the message); then an attribute given twice in a tag.
void CheckElements(const pugi::xml_document& xml, const std::string& name, TextAsRead& text,
                   bool values_checked, const std::exception_ptr& reference_error);

}  // namespace tha::detail
