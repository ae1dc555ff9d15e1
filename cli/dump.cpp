// horadex-aulexa dump TABLE.DBF [--format csv|json]: any table the dBase layer reads, as UTF-8; a
// field of a type the layer does not read shows its bytes, so that a damaged table can be looked
// at all the same.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "dbase/dbase.h"
#include "storage/file_system.h"
#include "text/text_encoding.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;
using dbase::Value;

enum class DumpFormat { kCsv, kJson };

// The missing-operand text is not empty, so the parser refuses the order when no table is named,
// and the command can read the operand without testing it. With no flags listed, `--verbose` is an
// unknown option here.
const OrderSyntax kDumpSyntax{
    "Uso: horadex-aulexa dump TABLA.DBF [--format csv|json]\n",
    "Muestra cualquier tabla dBase en UTF-8, sin cambiarla. Un campo de un tipo que no se lee\n"
    "se muestra byte a byte: los caracteres ASCII visibles tal cual (la barra invertida,\n"
    "doble), los demás como \\xHH.\n"
    "  --format csv|json   la forma de la salida (por defecto csv)\n",
    {"--format"},
    "Falta la tabla",
    {}};

// ---- A field of a type the layer does not read: its bytes ----

// Printable ASCII as itself, a backslash doubled, every other byte as \xHH.
std::string RawText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    // A plain char may be signed, so the ranges and shifts work on the unsigned byte: 0xE9 has the
    // halves 14 and 9 and comes out as \xE9.
    const auto byte = static_cast<unsigned char>(c);
    // Doubling the backslash keeps the text unambiguous: a field that really holds the four
    // characters \xE9 shows as \\xE9, not as the byte 0xE9.
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    }
  }
  return text;
}

// Whether a field can be read depends on its column, not on the row, so both writers ask once
// before their row loop. The result has one entry per field, at the same index as in Fields().
std::vector<bool> ReadableFields(const dbase::Table& table) {
  std::vector<bool> readable;
  for (std::size_t i = 0; i < table.Fields().size(); ++i) readable.push_back(table.IsReadable(i));
  return readable;
}

// ---- CSV: a header row of field names, then one line per row ----

void WriteCsvCell(std::ostream& out, const std::string& utf8) {
  // Quotes go only around a cell that holds a comma, a quote or a line break; inside them a quote
  // is doubled, so a"b becomes "a""b". An empty cell writes nothing between its commas.
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    out << utf8;
    return;
  }
  out << '"';
  for (char c : utf8) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

// The value as the cell shows it; numbers and logicals as JSON writes them, blank as empty.
std::string CellText(const Value& value) {
  switch (value.kind) {
    case Value::Kind::kNull:
      return {};
    case Value::Kind::kInteger:
      return std::to_string(value.integer);
    case Value::Kind::kNumber:
      return dbase::ValueText(value);
    case Value::Kind::kLogical:
      return value.logical ? "true" : "false";
    default:
      return Cp1252ToUtf8(value.text);
  }
}

// Rows are read by moving the table's own cursor: First() starts the pass whatever its position
// was, and the table is left at its end. A table without rows still gives the header line.
void WriteCsv(dbase::Table& table, std::ostream& out) {
  const std::vector<dbase::FieldInfo>& fields = table.Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out << ',';
    WriteCsvCell(out, Cp1252ToUtf8(fields[i].name));
  }
  out << '\n';
  const std::vector<bool> readable = ReadableFields(table);
  for (table.First(); !table.Eof(); table.Next()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out << ',';
      // GetValue is called just for readable fields; the others go from RawAt to escaped bytes.
      // Either way the text passes through the CSV quoting, since raw bytes may include commas and
      // quotes.
      WriteCsvCell(out, readable[i] ? CellText(table.GetValue(i)) : RawText(table.RawAt(i)));
    }
    out << '\n';
  }
}

// ---- JSON: {"fields": [{name, type, length, decimals}...], "rows": [[...]...]} ----

void WriteJsonString(std::ostream& out, const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out << '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default:
        if (byte < 0x20) {
          out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0x0F];
        } else {
          out << c;
        }
    }
  }
  out << '"';
}

void WriteJsonValue(std::ostream& out, const Value& value) {
  switch (value.kind) {
    case Value::Kind::kNull:
      out << "null";
      break;
    case Value::Kind::kInteger:
    case Value::Kind::kNumber: {
      const std::string number = CellText(value);
      // JSON has no infinities or NaN.
      const bool finite = number.find_first_of("ni") == std::string::npos;
      out << (finite ? number : "null");
      break;
    }
    case Value::Kind::kLogical:
      out << (value.logical ? "true" : "false");
      break;
    default:
      WriteJsonString(out, Cp1252ToUtf8(value.text));
      break;
  }
}

// Each separator is written before an item instead of after it, so no comma is left before a
// closing bracket. Rows are arrays in the order of "fields", which is how a reader matches a value
// to its name.
void WriteJson(dbase::Table& table, std::ostream& out) {
  const std::vector<dbase::FieldInfo>& fields = table.Fields();
  out << "{\n  \"fields\": [";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out << (i > 0 ? ",\n    " : "\n    ") << "{\"name\": ";
    WriteJsonString(out, Cp1252ToUtf8(fields[i].name));
    out << ", \"type\": ";
    // The type is a single character, which in a damaged table may be a quote or a control byte,
    // so it goes through the same conversion and escaping as the names.
    WriteJsonString(out, Cp1252ToUtf8(std::string(1, fields[i].type)));
    out << ", \"length\": " << fields[i].length << ", \"decimals\": " << fields[i].decimals << "}";
  }
  out << (fields.empty() ? "],\n" : "\n  ],\n") << "  \"rows\": [";
  // The row loop runs until Eof() with no count to go by, so this flag picks the separator and,
  // after the loop, the ending: still true means no rows were written, and the array closes as [].
  bool first_row = true;
  const std::vector<bool> readable = ReadableFields(table);
  for (table.First(); !table.Eof(); table.Next()) {
    out << (first_row ? "\n    [" : ",\n    [");
    first_row = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out << ", ";
      if (readable[i]) {
        WriteJsonValue(out, table.GetValue(i));
      } else {
        WriteJsonString(out, RawText(table.RawAt(i)));
      }
    }
    out << ']';
  }
  out << (first_row ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

// The format is checked before the file is looked for, so a bad `--format` is reported as a usage
// error even when the table does not exist either.
int RunDumpCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kDumpSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  const std::string file = *parsed->operand;
  DumpFormat format = DumpFormat::kCsv;
  if (const std::optional<std::string> format_name = parsed->Value("--format")) {
    if (*format_name == "csv") {
      format = DumpFormat::kCsv;
    } else if (*format_name == "json") {
      format = DumpFormat::kJson;
    } else {
      return UsageError(kDumpSyntax, "Formato desconocido: " + *format_name + " (csv o json)");
    }
  }

  const fs::path path = files::PathFromUtf8(file);
  fs::path directory = path.parent_path();
  // A bare name such as A.DBF has an empty parent path; the current directory takes its place for
  // the lookup and for the table.
  if (directory.empty()) directory = ".";
  const std::string name = files::PathText(path.filename());
  // The name may differ in case from the file on disk. A missing file ends here with the
  // precondition code, while a failure to open or read one ends below with the general error code.
  if (!files::FindFileIgnoringCase(directory, name)) {
    std::cerr << "No existe el archivo '" << file << "'\n";
    return kExitPrecondition;
  }
  // Rows go out as they are read, so after an error halfway through the table the output already
  // holds the rows before it; the message goes to standard error and the exit code tells that the
  // dump is incomplete.
  try {
    dbase::Table table(directory, name);
    table.Open(dbase::OpenMode::kShared);
    if (format == DumpFormat::kJson) {
      WriteJson(table, std::cout);
    } else {
      WriteCsv(table, std::cout);
    }
    // Output may still sit in the stream's buffer, so it is flushed before the state is tested.
    // Without this, a full disk or a closed pipe could show up after the order had already
    // returned success.
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "No se puede escribir la salida\n";
      return kExitError;
    }
    table.Close();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return kExitError;
  }
  return kExitOk;
}

}  // namespace tha::cli
