// Writing an exchange document as it goes, for one too large to hold as a tree (a large school's
// timetable is a hundred megabytes): the bytes a save of the whole tree would write, and the same
// safe replacement of the target.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "exchange/exchange_document.h"
#include "storage/file_system.h"

namespace tha {

namespace detail {
class OutputEncoder;
}

// The start tag of an element with one attribute, made once for an element written many times.
// Names are ASCII, the value UTF-8.
class ElementStart {
 public:
  ElementStart(std::string_view name, std::string_view attribute, std::string_view value);

 private:
  friend class MarkupWriter;
  std::string open_;   // "<name attribute=\"value\"", escaped
  std::string close_;  // "</name>"
};

// Elements written as pugixml writes a tree in its raw form: no whitespace, and an element
// without children closed by "/>". Names are ASCII; attribute values UTF-8; text Windows-1252.
class MarkupWriter {
 public:
  void Open(std::string_view name);
  void Attribute(std::string_view name, std::string_view value);
  // The element's text child, as the tree would keep it: none for an empty text, and only what
  // comes before a NUL (the tree's texts end there).
  void Text(std::string_view cp1252);
  void Close();

  // What Open, Attribute, Text and Close write for an element that starts as `start` does and
  // holds `cp1252`: a `dato`.
  void TextElement(const ElementStart& start, std::string_view cp1252);

  // Appends to `markup` what TextElement writes, for an element made once and written many times.
  static void AppendTextElement(std::string& markup, const ElementStart& start,
                                std::string_view cp1252);
  // Complete elements, as AppendTextElement made them, as children of the open element.
  void Markup(std::string_view elements);

 private:
  friend class StreamingSave;
  static constexpr std::size_t kPiece = std::size_t{1} << 18;

  void EndStartTag();
  // Hands the markup so far on once it makes a piece; only ever between elements.
  void HandOnAtLength();

  std::string out_;  // UTF-8 markup not yet handed on
  std::vector<std::string> open_;
  bool in_start_tag_ = false;
  std::function<void(std::string_view)> hand_on_;  // takes a piece that ends between elements
};

class StreamingSave {
 public:
  // Starts the save of `document` to `file`. `open_element` is an element of the document: its
  // children in the tree come first, then the ones written through Markup(). The tree must not
  // change until Finish.
  StreamingSave(ExchangeDocument& document, pugi::xml_node open_element,
                std::filesystem::path file);
  ~StreamingSave();
  StreamingSave(const StreamingSave&) = delete;
  StreamingSave& operator=(const StreamingSave&) = delete;

  MarkupWriter& Markup() { return markup_; }

  // Writes the rest of the document, flushes the file to the disk and renames it over the target.
  // Failures throw ExchangeError naming the target, as ExchangeDocument::Save does. Without
  // Finish the target stays untouched and no temporary file is left.
  void Finish();

 private:
  void Write(std::string_view utf8);

  ExchangeDocument& document_;
  std::filesystem::path file_;
  std::unique_ptr<detail::OutputEncoder> encoder_;
  std::string before_;  // UTF-8 of the tree up to the children to come
  std::string after_;   // and from their end on
  MarkupWriter markup_;
  bool started_ = false;  // `before_` has been written
  std::string scratch_;   // a piece whose encoding changed it
  std::optional<files::AtomicFileWriter> writer_;
};

}  // namespace tha
