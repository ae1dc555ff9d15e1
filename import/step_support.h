// Small pieces the import steps share: the record test, cutting texts as a field stores them, and
// the report's warnings.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "import/import_steps.h"

namespace tha {

// The steps' tables lie in the run's staging folder. What the steps write there reaches the disk
// when the run moves the whole set into place (ReplaceTableSet), not table by table.
void CreateStagedTable(const ImportContext& context, std::string_view name,
                       const std::vector<dbase::FieldSpec>& fields,
                       const std::vector<dbase::IndexSpec>& indexes = {});
dbase::Table StagedTable(const ImportContext& context, std::string file_name,
                         std::string component = {});

// A record is read when it has two or more `dato` children.
inline bool PassesRecordTest(const NodeList& fields) { return fields.size() >= 2; }

// The first `count` characters of a text, all of it when shorter.
inline std::string Left(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, count));
}

// A text as a field of `width` characters reads it back: cut, without trailing blanks.
std::string AsStoredIn(std::string_view text, std::size_t width);

// The width of a text field of a table's field list.
std::size_t FieldWidth(const std::vector<dbase::FieldSpec>& fields, std::string_view name);

// A Windows-1252 value between apostrophes, as UTF-8 for the report.
std::string Quoted(std::string_view cp1252);

// Adds a warning unless the report already has the same line.
void WarnOnce(ImportContext& context, std::string utf8_line);

// Warns when a platform key is longer than the field that keeps it: the table stores it cut, and
// the cut key is what the platform would get back.
void WarnIfCut(ImportContext& context, std::string_view table,
               const std::vector<dbase::FieldSpec>& fields, std::string_view field,
               std::string_view value);

// Warns when a code had to change because the field would have stored it like an earlier one.
// `what` names the row for a person (UTF-8); it is only asked for when there is a warning.
void WarnIfCodeChanged(ImportContext& context, std::string_view table, std::string_view field,
                       const std::function<std::string()>& what, std::string_view code,
                       std::string_view stored);

}  // namespace tha
