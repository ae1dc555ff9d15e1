#include "import/step_support.h"

#include <stdexcept>

#include "text/text_encoding.h"
#include "import/unique_abbreviation.h"

namespace tha {

void CreateStagedTable(const ImportContext& context, std::string_view name,
                       const std::vector<dbase::FieldSpec>& fields,
                       const std::vector<dbase::IndexSpec>& indexes) {
  dbase::CreateTable(context.tables_directory, name, fields, indexes, dbase::Level::kDbase3,
                     files::Flush::kLater);
}

dbase::Table StagedTable(const ImportContext& context, std::string file_name,
                         std::string component) {
  return dbase::Table(context.tables_directory, std::move(file_name), std::move(component),
                      files::Flush::kLater);
}

std::string AsStoredIn(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::size_t FieldWidth(const std::vector<dbase::FieldSpec>& fields, std::string_view name) {
  for (const dbase::FieldSpec& field : fields) {
    if (field.name == name) return static_cast<std::size_t>(field.width);
  }
  throw std::logic_error("no field " + std::string(name));
}

std::string Quoted(std::string_view cp1252) { return "'" + Cp1252ToUtf8(cp1252) + "'"; }

void WarnOnce(ImportContext& context, std::string utf8_line) {
  if (!context.HasWarned(utf8_line)) context.Warn(std::move(utf8_line));
}

void WarnIfCut(ImportContext& context, std::string_view table,
               const std::vector<dbase::FieldSpec>& fields, std::string_view field,
               std::string_view value) {
  const std::size_t width = FieldWidth(fields, field);
  if (value.size() <= width) return;
  WarnOnce(context, std::string(table) + "." + std::string(field) + ": la clave " + Quoted(value) +
                        " tiene más de " + std::to_string(width) + " caracteres y se guarda como " +
                        Quoted(value.substr(0, width)) + ".");
}

void WarnIfCodeChanged(ImportContext& context, std::string_view table, std::string_view field,
                       const std::function<std::string()>& what, std::string_view code,
                       std::string_view stored) {
  if (AsStoredIn(code, StoredCodes::kWidth) == AsStoredIn(stored, StoredCodes::kWidth)) return;
  WarnOnce(context, std::string(table) + "." + std::string(field) + ": " + what() +
                        " recibe el código " + Quoted(stored) + " en lugar de " + Quoted(code) +
                        ", que guardado en " + std::to_string(StoredCodes::kWidth) +
                        " caracteres repetiría otro código de la tabla.");
}

}  // namespace tha
