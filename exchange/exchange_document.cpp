#include "exchange/exchange_document.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "exchange/document_reading.h"
#include "exchange/xml_output.h"
#include "storage/file_system.h"

namespace tha {
namespace {

using namespace detail;

// The declaration and the top-level comments and processing instructions are kept so that a save
// writes them back; DOCTYPE nodes are kept only to be refused. As a fragment, pugixml keeps text
// outside the root instead of dropping it, so that it can be refused too. An element's first text
// is kept as the element's value rather than as a node of its own: a school's file is mostly
// fields that each hold one text, and its tree is a third smaller so.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_fragment | pugi::parse_embed_pcdata;

}  // namespace

ExchangeDocument ExchangeDocument::Load(const std::filesystem::path& file) {
  const std::string name = files::PathText(file);
  std::error_code status_error;
  const auto status = std::filesystem::status(file, status_error);
  if (!std::filesystem::exists(status)) {
    throw ExchangeError("No existe el archivo " + files::QuotedPath(name) + ".");
  }
  if (std::filesystem::is_directory(status)) {
    throw ExchangeError("No se pudo leer el archivo " + files::QuotedPath(name) +
                        ": es una carpeta.");
  }
  // A school's exchange file is a few megabytes; reading a much larger one would only end in a
  // lack of memory.
  constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 30;
  const std::uintmax_t size = std::filesystem::file_size(file, status_error);
  if (!status_error && size > kMaxBytes) {
    throw ExchangeError("El archivo " + files::QuotedPath(name) + " ocupa " +
                        std::to_string(size >> 20) +
                        " MB; un archivo de intercambio de Aulexa no pasa de " +
                        std::to_string(kMaxBytes >> 20) + " MB.");
  }
  return FromBytes(
      [&] {
        try {
          // A document in a single-byte encoding is decoded where it lies: room for one byte in
          // eight to grow from one byte into two or three of UTF-8.
          return files::ReadWholeFile(file, status_error ? 0 : static_cast<std::size_t>(size / 8));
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
  // A text without a single '&' has no reference to check, and its attribute values are looked
  // at in the tree.
  const bool has_references = text.find('&') != std::string::npos;
  std::exception_ptr reference_error;
  if (has_references) {
    try {
      CheckReferencesAndValues(text, name);
    } catch (const ExchangeError&) {
      reference_error = std::current_exception();
    }
  }
  const pugi::xml_parse_result result = document.xml_->load_buffer_inplace(
      text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  TextAsRead as_read(read, name);
  if (!result) {
    ThrowNotWellFormed(name, DescribeParseStatus(result.status), as_read(),
                       static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)));
  }
  CheckTopLevel(*document.xml_, name, as_read);
  CheckElements(*document.xml_, name, as_read, has_references, reference_error);
  return document;
}

void ExchangeDocument::DropRoot() {
  const pugi::xml_node root = xml_->document_element();
  if (!root) return;
  // What surrounds the root goes into a new tree in place of the old one: removing the root would
  // free a large school's hundreds of thousands of nodes one by one, where a reset frees the old
  // tree's memory at once. Copied from another tree, the nodes keep copies of their texts, so the
  // parsed text is no longer needed.
  pugi::xml_document outside;
  for (pugi::xml_node node = xml_->first_child(); node; node = node.next_sibling()) {
    if (node != root) outside.append_copy(node);
  }
  xml_->reset(outside);
  text_.reset();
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
    throw ExchangeError("No se puede guardar el archivo " + files::QuotedPath(file) + ": " +
                        error.what());
  }
  try {
    files::WriteFileAtomically(file, bytes);
  } catch (const files::FileError& error) {
    throw ExchangeError(error.what());  // already names the target
  }
}

}  // namespace tha
