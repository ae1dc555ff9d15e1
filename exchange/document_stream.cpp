#include "exchange/document_stream.h"

#include <stdexcept>

#include "text/text_encoding.h"
#include "exchange/xml_output.h"

namespace tha {

namespace {

// What pugixml writes as it is in text: everything but '&', '<', '>' and the control characters
// other than tab and line ends.
bool IsPlainText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return byte < 0x80 && c != '&' && c != '<' && c != '>';
}

// In an attribute value: everything but '&', '<', '"' and every control character.
bool IsPlainAttribute(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && c != '&' && c != '<' && c != '"';
}

// A character pugixml writes as a reference, with its two digits.
void AppendReference(std::string& out, unsigned char byte) {
  out += "&#";
  out += static_cast<char>('0' + byte / 10);
  out += static_cast<char>('0' + byte % 10);
  out += ';';
}

void AppendEscape(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    default: AppendReference(out, static_cast<unsigned char>(c));
  }
}

void AppendAttributeValue(std::string& out, std::string_view value) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t run = pos;
    while (pos < value.size() && IsPlainAttribute(value[pos])) ++pos;
    out.append(value.substr(run, pos - run));
    if (pos < value.size()) AppendEscape(out, value[pos++]);
  }
}

void AppendText(std::string& out, std::string_view cp1252) {
  cp1252 = cp1252.substr(0, cp1252.find('\0'));
  std::size_t pos = 0;
  while (pos < cp1252.size()) {
    const std::size_t run = pos;
    while (pos < cp1252.size() && IsPlainText(cp1252[pos])) ++pos;
    out.append(cp1252.substr(run, pos - run));
    if (pos == cp1252.size()) break;
    const char c = cp1252[pos++];
    if (static_cast<unsigned char>(c) >= 0x80) {
      AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    } else {
      AppendEscape(out, c);
    }
  }
}

}  // namespace

void MarkupWriter::EndStartTag() {
  if (!in_start_tag_) return;
  out_ += '>';
  in_start_tag_ = false;
}

void MarkupWriter::Open(std::string_view name) {
  EndStartTag();
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  in_start_tag_ = true;
}

void MarkupWriter::Attribute(std::string_view name, std::string_view value) {
  if (!in_start_tag_) throw std::logic_error("MarkupWriter: attribute outside a start tag");
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendAttributeValue(out_, value);
  out_ += '"';
}

void MarkupWriter::Text(std::string_view cp1252) {
  if (cp1252.empty()) return;
  EndStartTag();
  AppendText(out_, cp1252);
}

void MarkupWriter::Close() {
  if (open_.empty()) throw std::logic_error("MarkupWriter: no element to close");
  if (in_start_tag_) {
    out_ += "/>";
    in_start_tag_ = false;
  } else {
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
  }
  open_.pop_back();
  HandOnAtLength();
}

ElementStart::ElementStart(std::string_view name, std::string_view attribute,
                           std::string_view value) {
  open_ += '<';
  open_ += name;
  open_ += ' ';
  open_ += attribute;
  open_ += "=\"";
  AppendAttributeValue(open_, value);
  open_ += '"';
  close_ += "</";
  close_ += name;
  close_ += '>';
}

void MarkupWriter::TextElement(const ElementStart& start, std::string_view cp1252) {
  EndStartTag();
  AppendTextElement(out_, start, cp1252);
  HandOnAtLength();
}

void MarkupWriter::AppendTextElement(std::string& markup, const ElementStart& start,
                                     std::string_view cp1252) {
  markup += start.open_;
  if (cp1252.empty()) {
    markup += "/>";
    return;
  }
  markup += '>';
  AppendText(markup, cp1252);
  markup += start.close_;
}

void MarkupWriter::Markup(std::string_view elements) {
  EndStartTag();
  out_ += elements;
  HandOnAtLength();
}

void MarkupWriter::HandOnAtLength() {
  if (out_.size() < kPiece || !hand_on_) return;
  hand_on_(out_);
  out_.clear();
}

StreamingSave::StreamingSave(ExchangeDocument& document, pugi::xml_node open_element,
                             std::filesystem::path file)
    : document_(document),
      file_(std::move(file)),
      encoder_(std::make_unique<detail::OutputEncoder>(document.Encoding())) {
  // The tree is printed once with a mark where the new children go. The mark is named so that it
  // occurs once in the print, whatever comments the document keeps.
  pugi::xml_node mark = open_element.append_child(pugi::node_pi);
  if (!mark) throw std::logic_error("StreamingSave: the open element is not an element");
  std::string text;
  std::string mark_text;
  std::size_t at = std::string::npos;
  for (int n = 1; at == std::string::npos; ++n) {
    const std::string name = "tha-" + std::to_string(n);
    mark.set_name(name.c_str());
    mark_text = "<?" + name + "?>";
    text = detail::PrintRaw(document.Xml());
    const std::size_t first = text.find(mark_text);
    if (first != std::string::npos && text.find(mark_text, first + 1) == std::string::npos) {
      at = first;
    }
  }
  open_element.remove_child(mark);
  before_ = text.substr(0, at);
  after_ = text.substr(at + mark_text.size());
  markup_.hand_on_ = [this](std::string_view piece) { Write(piece); };
}

StreamingSave::~StreamingSave() = default;

void StreamingSave::Write(std::string_view utf8) {
  if (!started_) {
    started_ = true;
    Write(before_);
  }
  std::string_view bytes;
  try {
    bytes = encoder_->Encode(utf8, scratch_);
  } catch (const ExchangeError& error) {
    throw ExchangeError("No se puede guardar el archivo '" + files::PathText(file_) +
                        "': " + error.what());
  }
  try {
    if (!writer_) writer_.emplace(file_);
    writer_->Write(bytes);
  } catch (const files::FileError& error) {
    throw ExchangeError(error.what());  // already names the target
  }
}

void StreamingSave::Finish() {
  if (!markup_.open_.empty()) throw std::logic_error("StreamingSave: an element is still open");
  if (!started_ && markup_.out_.empty()) {
    // Nothing was written through the markup: the tree alone, as a plain save writes it.
    document_.Save(file_);
    return;
  }
  Write(markup_.out_);
  markup_.out_.clear();
  Write(after_);
  try {
    writer_->Commit();
  } catch (const files::FileError& error) {
    throw ExchangeError(error.what());
  }
}

}  // namespace tha
