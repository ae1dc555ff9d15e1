// The platform's XML exchange document: loading in any of the encodings schools receive, the
// shared reading operations of every step, and a save that never leaves a half-written file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "text/single_byte_charsets.h"

namespace tha {

// An error of the exchange document; what() is UTF-8 and names the file (and the line or offset
// where parsing stopped).
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An encoding a file is read or written in: UTF-8, UTF-16 in either byte order, or one of the
// single-byte charsets.
struct XmlEncoding {
  enum class Form { kUtf8, kUtf16LE, kUtf16BE, kSingleByte };
  Form form = Form::kUtf8;
  const SingleByteCharset* charset = nullptr;  // which one, for kSingleByte

  // As messages name it: "UTF-8", "UTF-16" (either order), "ISO-8859-15".
  std::string_view Name() const;

  friend bool operator==(const XmlEncoding&, const XmlEncoding&) = default;
};

class ExchangeDocument {
 public:
  ExchangeDocument() = default;
  ExchangeDocument(const ExchangeDocument&) = delete;
  ExchangeDocument& operator=(const ExchangeDocument&) = delete;
  ExchangeDocument(ExchangeDocument&&) = default;
  ExchangeDocument& operator=(ExchangeDocument&&) = default;

  // Parses the file (UTF-8 with or without BOM, UTF-16 with BOM, or a single-byte charset such
  // as ISO-8859-15 or windows-1252 as its declaration says; a BOM the declaration contradicts is
  // refused). Whitespace-only text between elements forms no nodes. A file that is missing,
  // unreadable or not well-formed throws ExchangeError; it never loads as an empty document.
  static ExchangeDocument Load(const std::filesystem::path& file);

  // Parses from memory; `name` stands for the file in error texts.
  static ExchangeDocument Parse(std::string_view bytes, const std::string& name);

  // The tree. Text inside is UTF-8 (pugixml's own representation).
  pugi::xml_document& Xml() { return *xml_; }
  const pugi::xml_document& Xml() const { return *xml_; }

  // The encoding a save writes: the declaration's, UTF-8 when there is none.
  XmlEncoding Encoding() const { return encoding_; }

  // Writes the whole tree as it stands, with no whitespace added, in Encoding(); a character the
  // encoding cannot hold is written as a character reference. Writes a temporary file beside the
  // target, flushes it and renames it over the target: the target is either untouched or
  // complete. Throws ExchangeError naming the target.
  void Save(const std::filesystem::path& file) const;

  // The bytes Save would write.
  std::string Serialize() const;

  // Removes the root element with everything under it, and the text the tree was parsed from;
  // the nodes around the root (the declaration, comments, instructions) stay, with texts of their
  // own. Nothing happens to a document without a root.
  void DropRoot();

 private:
  // `read` gives the file's bytes; a message about a file that does not parse reads them again.
  static ExchangeDocument FromBytes(const std::function<std::string()>& read,
                                    const std::string& name);

  // The text the tree was parsed from, in place: its names and values point into it.
  std::unique_ptr<std::string> text_;
  std::unique_ptr<pugi::xml_document> xml_ = std::make_unique<pugi::xml_document>();
  XmlEncoding encoding_;
};

using NodeList = std::vector<pugi::xml_node>;

// The records a section path selects (an XPath 1.0 location path), in document order; empty when
// the section does not occur.
NodeList SectionRecords(const ExchangeDocument& document, std::string_view section_path);

// The direct `dato` children of a record, in document order.
NodeList RecordFields(pugi::xml_node record);
// The same into `fields`, which a walk over many records keeps from one to the next.
void RecordFields(pugi::xml_node record, NodeList& fields);

// The text of the field at a 0-based position, as Windows-1252, with every leading and trailing
// character of code 32 or below removed. A position the record lacks (or holds no node at) reads as
// empty text.
std::string FieldText(const NodeList& fields, std::size_t position);

// The same as a view: into the tree when the text is plain ASCII, as most are, and otherwise into
// `scratch`, which must outlive the view. For a text read only to be looked up or written.
std::string_view FieldTextView(const NodeList& fields, std::size_t position, std::string& scratch);

// The same, untrimmed (the template dialog and the teachers' initials read it so).
std::string RawFieldText(const NodeList& fields, std::size_t position);

// A node's text: all its descendant text and CDATA, concatenated, as Windows-1252, untrimmed.
std::string NodeText(pugi::xml_node node);

// Converts a Windows-1252 value to the tree's UTF-8, for writing.
std::string ToXmlText(std::string_view cp1252);

}  // namespace tha
