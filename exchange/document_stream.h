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
// Its name, attribute and value are ASCII (std::logic_error otherwise): the same bytes in every
// encoding.
class ElementStart {
 public:
  ElementStart(std::string_view name, std::string_view attribute, std::string_view value);

 private:
  friend class MarkupWriter;
  std::string open_;   // "<name attribute=\"value\"", escaped
  std::string close_;  // "</name>"
};

// Elements written as pugixml writes a tree in its raw form: no whitespace, and an element
// without children closed by "/>". Names are ASCII (std::logic_error otherwise); attribute values
// UTF-8; text Windows-1252. The markup is UTF-8, or, once a StreamingSave to a document in UTF-8
// or a single-byte charset holds the writer, the document's own bytes, as the save writes them.
class MarkupWriter {
 public:
  MarkupWriter();
  ~MarkupWriter();
  MarkupWriter(const MarkupWriter&) = delete;
  MarkupWriter& operator=(const MarkupWriter&) = delete;

  void Open(std::string_view name);
  void Attribute(std::string_view name, std::string_view value);
  // The element's text child, as the tree would keep it: none for an empty text, and only what
  // comes before a NUL (the tree's texts end there).
  void Text(std::string_view cp1252);
  void Close();

  // What Open, Attribute, Text and Close write for an element that starts as `start` does and
  // holds `cp1252`: a `dato`.
  void TextElement(const ElementStart& start, std::string_view cp1252);

  // Appends to `markup` what TextElement writes, for an element made once and written many times
  // through this writer.
  void AppendTextElement(std::string& markup, const ElementStart& start,
                         std::string_view cp1252) const;
  // Complete elements, as AppendTextElement made them, as children of the open element.
  void Markup(std::string_view elements);
  // The same, made by `make` straight into the markup to be written (it appends to the string it
  // is given), without a string of their own to copy from.
  template <typename Make>
  void MarkupMadeBy(const Make& make) {
    EndStartTag();
    make(out_);
    HandOnAtLength();
  }

 private:
  friend class StreamingSave;
  struct TextForm;
  // Each byte as pugixml writes it in UTF-8, or, for `encoding`, in the document's own bytes.
  static std::unique_ptr<const TextForm> MakeTextForm(const XmlEncoding* encoding);
  static constexpr std::size_t kPiece = std::size_t{1} << 18;

  // From here on the markup is in `encoding`'s own bytes; `written` bytes of the document come
  // before it, and `failure` begins the text of an error in it.
  void WriteIn(const XmlEncoding& encoding, std::size_t written, std::string failure);
  void AppendText(std::string& out, std::string_view cp1252) const;
  void EndStartTag();
  // Hands the markup so far on once it makes a piece; only ever between elements.
  void HandOnAtLength();

  std::string out_;  // markup not yet handed on
  std::vector<std::string> open_;
  bool in_start_tag_ = false;
  std::unique_ptr<const TextForm> form_;  // how a text's bytes are written
  std::optional<XmlEncoding> own_bytes_;  // the document's encoding, once the markup is in it
  std::size_t handed_on_ = 0;             // bytes of the document before `out_`
  std::string failure_;                   // begins an error's text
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
  // "No se puede guardar el archivo '...': ", before what failed.
  std::string Failure() const;
  // The markup's pieces, in UTF-8 or already in the document's bytes.
  void WriteMarkup(std::string_view markup);
  // A piece of the document in UTF-8, through the encoder.
  void Write(std::string_view utf8);
  void WriteBytes(std::string_view bytes);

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
