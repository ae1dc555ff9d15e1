// Small pieces the import steps share: their tables in the staging folder, the records that pass
// the record test, the subject names, cutting texts as a field stores them, and the report's
// warnings.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "import/read_sections.h"
#include "run/report_text.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/unique_abbreviation.h"

namespace tha {

// The steps' tables lie in the run's staging folder. What the steps write there reaches the disk
// when the run moves the whole set into place (workdir::ReplaceTables), not table by table.

// A table made fresh: its old NAME.DBF and NAME.MDX deleted where they exist, then created empty.
void CreateFreshTable(const ImportContext& context, const tables::WorkingTable& table,
                      const std::vector<dbase::IndexSpec>& indexes = {});
// Created without deleting first; creating replaces a table of that name all the same.
void CreateStagedTable(const ImportContext& context, const tables::WorkingTable& table,
                       const std::vector<dbase::IndexSpec>& indexes = {});

// A table of the staging folder, open: a step's own table object, shared; or the main window's
// component, whose errors carry its name.
dbase::Table OpenStagedTable(const ImportContext& context, const tables::WorkingTable& table);
dbase::Table OpenStagedComponent(const ImportContext& context, const tables::WorkingTable& table,
                                 dbase::OpenMode mode);

// A record is read when it has two or more `dato` children.
inline bool PassesRecordTest(const NodeList& fields) { return fields.size() >= 2; }

// The records of a section that its steps read (those that pass the record test, or every record
// of the template sections), in document order, their fields arranged and each record once: read
// once per run (while the run checks the field names before the steps, or else here), for every
// step that walks them.
const std::vector<NodeList>& SectionFields(ImportContext& context, const Section& section);

// The subject names of MATERIAS in document order, each once: a name equal to an earlier one
// without regard to letter case (Á and á too) adds nothing. The subjects step gives the k-th of
// them the k-th subject row of ASIGNOMT, which is how the assignments step finds that row again.
// Read once per run; both steps get the same list.
const SubjectNames& DistinctSubjectNames(ImportContext& context);

// The first `count` characters of a text, all of it when shorter.
inline std::string Left(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, count));
}

// The width of a text field of a table's field list.
std::size_t FieldWidth(const std::vector<dbase::FieldSpec>& fields, std::string_view name);

// Quoted and AppendQuoted (run/report_text.h) put a value between apostrophes.
// `what` followed by the value between apostrophes: "la materia 'Música'".
std::string Described(std::string_view what, std::string_view cp1252);

// A course as the school knows it, by its name and key (UTF-8): "1º de E.S.O. (300101)"; by its
// key alone, quoted, when it has no name.
std::string CourseNamed(std::string_view name_cp1252, std::string_view key_cp1252);
// The same for a course key of the run's document, named by the first course record with that key.
std::string CourseNamed(ImportContext& context, std::string_view key_cp1252);

// Adds a warning unless the report already has the same line.
void WarnOnce(ImportContext& context, WarningKind kind, std::string utf8_line,
              std::string example = {});

// Warns when a platform key is longer than the field that keeps it: the table stores it cut, and
// the cut key is what the platform would get back.
void WarnIfCut(ImportContext& context, const tables::WorkingTable& table, std::string_view field,
               std::string_view value);

// Warns when a code had to change because the field would have stored it like an earlier one.
// `what` names the row for a person (UTF-8); it is only asked for when there is a warning.
void WarnIfCodeChanged(ImportContext& context, const tables::WorkingTable& table,
                       std::string_view field,
                       const std::function<std::string()>& what, std::string_view code,
                       std::string_view stored);

}  // namespace tha
