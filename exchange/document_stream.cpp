#include "exchange/document_stream.h"

#include <array>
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

// Appends the escaped value; says whether it holds a byte beyond ASCII.
bool AppendAttributeValue(std::string& out, std::string_view value) {
  unsigned char beyond_ascii = 0;
  std::size_t pos = 0;
  while (pos < value.size()) {
    const std::size_t run = pos;
    while (pos < value.size() && IsPlainAttribute(value[pos])) {
      beyond_ascii |= static_cast<unsigned char>(value[pos++]);
    }
    out.append(value.substr(run, pos - run));
    if (pos < value.size()) AppendEscape(out, value[pos++]);
  }
  return beyond_ascii >= 0x80;
}

// What pugixml writes for one Windows-1252 byte of a text in UTF-8: the byte itself, its UTF-8
// form, or a reference.
std::string Utf8TextOf(unsigned char byte) {
  std::string out;
  const char c = static_cast<char>(byte);
  if (IsPlainText(c)) {
    out += c;
  } else if (byte >= 0x80) {
    AppendUtf8(out, Cp1252ToCodePoint(byte));
  } else {
    AppendEscape(out, c);
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void RequireAscii(std::string_view name) {
  if (!IsAscii(name)) {
    throw std::logic_error("MarkupWriter: a name that is not ASCII: " + std::string(name));
  }
}

}  // namespace

// How each Windows-1252 byte of a text is written: as it is where `plain`, otherwise as `bytes`.
struct MarkupWriter::TextForm {
  std::array<bool, 256> plain{};
  std::array<std::string, 256> bytes;
};

// For `encoding`, each byte's UTF-8 as the document's encoder would rewrite it: a carriage
// return and a character the charset lacks as references.
std::unique_ptr<const MarkupWriter::TextForm> MarkupWriter::MakeTextForm(
    const XmlEncoding* encoding) {
  auto form = std::make_unique<TextForm>();
  for (int byte = 1; byte < 256; ++byte) {
    const std::string utf8 = Utf8TextOf(static_cast<unsigned char>(byte));
    if (encoding == nullptr) {
      form->bytes[byte] = utf8;
    } else {
      detail::AppendEncodedText(utf8, *encoding, 0, form->bytes[byte]);
    }
    form->plain[byte] = form->bytes[byte] == std::string(1, static_cast<char>(byte));
  }
  return form;
}

MarkupWriter::MarkupWriter() : form_(MakeTextForm(nullptr)) {}

MarkupWriter::~MarkupWriter() = default;

void MarkupWriter::WriteIn(const XmlEncoding& encoding, std::size_t written,
                           std::string failure) {
  form_ = MakeTextForm(&encoding);
  own_bytes_ = encoding;
  handed_on_ = written;
  failure_ = std::move(failure);
}

void MarkupWriter::AppendText(std::string& out, std::string_view cp1252) const {
  cp1252 = cp1252.substr(0, cp1252.find('\0'));
  const TextForm& form = *form_;
  std::size_t pos = 0;
  while (pos < cp1252.size()) {
    const std::size_t run = pos;
    while (pos < cp1252.size() && form.plain[static_cast<unsigned char>(cp1252[pos])]) ++pos;
    out.append(cp1252.substr(run, pos - run));
    if (pos == cp1252.size()) break;
    out += form.bytes[static_cast<unsigned char>(cp1252[pos++])];
  }
}

void MarkupWriter::EndStartTag() {
  if (!in_start_tag_) return;
  out_ += '>';
  in_start_tag_ = false;
}

void MarkupWriter::Open(std::string_view name) {
  RequireAscii(name);
  EndStartTag();
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  in_start_tag_ = true;
}

void MarkupWriter::Attribute(std::string_view name, std::string_view value) {
  if (!in_start_tag_) throw std::logic_error("MarkupWriter: attribute outside a start tag");
  RequireAscii(name);
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  const std::size_t at = out_.size();
  if (AppendAttributeValue(out_, value) && own_bytes_) {
    // Beyond ASCII the value's UTF-8 becomes the document's bytes.
    const std::string utf8 = out_.substr(at);
    out_.resize(at);
    try {
      detail::AppendEncodedText(utf8, *own_bytes_, handed_on_ + out_.size(), out_);
    } catch (const ExchangeError& error) {
      throw ExchangeError(failure_ + error.what());
    }
  }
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
  RequireAscii(name);
  RequireAscii(attribute);
  RequireAscii(value);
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
                                     std::string_view cp1252) const {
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
  handed_on_ += out_.size();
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
  // UTF-8 and the single-byte charsets take the markup in their own bytes as it is made, instead
  // of a rewriting of every piece.
  const XmlEncoding encoding = document.Encoding();
  if (encoding.form == XmlEncoding::Form::kUtf8 ||
      encoding.form == XmlEncoding::Form::kSingleByte) {
    markup_.WriteIn(encoding, before_.size(), Failure());
  }
  markup_.hand_on_ = [this](std::string_view piece) { WriteMarkup(piece); };
}

StreamingSave::~StreamingSave() = default;

std::string StreamingSave::Failure() const {
  return "No se puede guardar el archivo " + files::QuotedPath(file_) + ": ";
}

void StreamingSave::WriteMarkup(std::string_view markup) {
  if (!markup_.own_bytes_) {
    Write(markup);
    return;
  }
  if (!started_) {
    started_ = true;
    Write(before_);
  }
  encoder_->Skip(markup.size());
  WriteBytes(markup);
}

void StreamingSave::Write(std::string_view utf8) {
  if (!started_) {
    started_ = true;
    Write(before_);
  }
  std::string_view bytes;
  try {
    bytes = encoder_->Encode(utf8, scratch_);
  } catch (const ExchangeError& error) {
    throw ExchangeError(Failure() + error.what());
  }
  WriteBytes(bytes);
}

void StreamingSave::WriteBytes(std::string_view bytes) {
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
  WriteMarkup(markup_.out_);
  markup_.out_.clear();
  Write(after_);
  try {
    writer_->Commit();
  } catch (const files::FileError& error) {
    throw ExchangeError(error.what());
  }
}

}  // namespace tha
