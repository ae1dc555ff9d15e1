/*
 * Reads records and their fields out of a parsed exchange tree. A section path is compiled and run
 * to give the record nodes, a record gives its `dato` children, and a field is then picked by
 * position, its texts joined if it has several, and turned from UTF-8 into Windows-1252. The
 * compiled paths are the one state kept between calls, shared between threads under a mutex. Node
 * lists, and views that need no conversion or joining, point into the document, which must outlive
 * them.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "exchange/document_reading.h"
#include "text/text_encoding.h"

namespace tha {
namespace {

using detail::ForEachDescendant;
using detail::QuotedUtf8;

// An element's first text is kept as the element's own value (the document is parsed so), and
// comes before everything under it.
std::string Utf8Text(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi: return node.value();
    default: break;
  }
  std::string text = node.type() == pugi::node_element ? node.value() : "";
  ForEachDescendant(node, [&](pugi::xml_node descendant) {
    const pugi::xml_node_type type = descendant.type();
    // Elements count because their first text is their own value: `<dato>a<b>c</b>d</dato>` keeps
    // "a" in `dato`, "c" in `b` and "d" in a text node, and gives "acd". Comments and instructions
    // are left out.
    if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_element) {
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
    if (!child) return node.value();
    if (*node.value() != '\0') {
      storage = Utf8Text(node);
      return storage;
    }
    // A lone CDATA section is not embedded in its element but stays a child node.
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
      return ExchangeError("La ruta de sección " + QuotedUtf8(key) +
                           " no es válida: " + std::string(why) + ".");
    };
    std::unique_ptr<pugi::xpath_query> query;
    try {
      query = std::make_unique<pugi::xpath_query>(key.c_str());
    } catch (const pugi::xpath_exception& error) {
      throw invalid(error.what());
    }
    if (!query->result()) throw invalid(query->result().description());
    // A path such as `count(/a/b)` compiles but yields a number, which cannot be evaluated as
    // nodes.
    if (query->return_type() != pugi::xpath_type_node_set) throw invalid("no selecciona nodos");
    // Reached only by a usable path, so a bad one is compiled again and fails alike on each call.
    // `key` is moved from here, and `invalid` reads it, so this comes last.
    found = cache.emplace(std::move(key), std::move(query)).first;
  }
  // The reference outlives the lock because entries are never erased and a map's insertions do not
  // move them.
  return *found->second;
}

}  // namespace

NodeList SectionRecords(const ExchangeDocument& document, std::string_view section_path) {
  pugi::xpath_node_set selected = CompiledQuery(section_path).evaluate_node_set(document.Xml());
  selected.sort();
  NodeList records;
  records.reserve(selected.size());
  for (const pugi::xpath_node& item : selected) {
    // An attribute the path selects has a null node and is skipped.
    if (item.node()) records.push_back(item.node());
  }
  return records;
}

NodeList RecordFields(pugi::xml_node record) {
  NodeList fields;
  RecordFields(record, fields);
  return fields;
}

void RecordFields(pugi::xml_node record, NodeList& fields) {
  fields.clear();
  for (const pugi::xml_node field : record.children("dato")) fields.push_back(field);
}

std::string FieldText(const NodeList& fields, std::size_t position) {
  std::string scratch;
  return std::string(FieldTextView(fields, position, scratch));
}

std::string_view FieldTextView(const NodeList& fields, std::size_t position,
                               std::string& scratch) {
  if (position >= fields.size() || !fields[position]) return {};
  // Trimming before the conversion is sound: bytes up to 32 are never part of a longer UTF-8
  // character.
  const std::string_view text = TrimControl(Utf8TextView(fields[position], scratch));
  // ASCII is the same in UTF-8 and in Windows-1252.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text;
  }
  // Text joined from several nodes lies in `scratch` itself, and clearing that would destroy the
  // source. `std::less` orders pointers into unrelated buffers, which a plain `<` does not
  // guarantee.
  const std::less<const char*> before;
  if (!before(text.data(), scratch.data()) &&
      before(text.data(), scratch.data() + scratch.size())) {
    std::string converted = Utf8ToCp1252(text);  // the text is the scratch's own
    scratch = std::move(converted);
    return scratch;
  }
  scratch.clear();
  AppendUtf8AsCp1252(scratch, text);
  return scratch;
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
