// The import run: the platform's exchange file becomes a fresh set of working tables.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/table_changes.h"
#include "run/report_text.h"
#include "run/run_host.h"

namespace tha {

struct ImportOptions {
  // The level table; by default NIVELEX.DBF in the program directory, found whatever its case.
  std::optional<std::filesystem::path> nivelex;
  // Where the tables an import replaces are kept; by default the user's own data folder.
  std::optional<std::filesystem::path> backups;
  // A dry run: the whole conversion and its report, and nothing written anywhere.
  bool check = false;
  // Every code issued as a first import issues it, in document order, instead of each key
  // keeping the code the replaced tables gave it.
  bool fresh_codes = false;
};

struct ImportReport {
  std::filesystem::path working_directory;
  std::vector<std::pair<std::string, std::size_t>> rows;  // table name, rows written
  std::vector<Warning> warnings;                          // in the order they arose
  std::string selected_jornada;                           // Windows-1252
  std::filesystem::path backup;  // the folder that keeps the replaced tables; empty: none made
  TableSetChanges changes;       // what the new tables change in the ones they replace
  bool checked = false;          // a dry run: nothing was written
  // For a person (UTF-8), beneath the summary: the rows of each table, the template, every change
  // and every warning; without `every_warning`, the warnings are left to the summary. What the
  // summary says (the changes at a glance) is not said again.
  std::string Text(bool every_warning = true) const;
  // At a glance (UTF-8): where the tables are, the rows written and the number of warnings, then
  // the warnings grouped by kind, one line each, then what changed in each table.
  std::string Summary() const;
};

// The whole run, from the file dialog to "Proceso finalizado". Errors (document, tables, numbers)
// are thrown with their own text (UTF-8) and leave the previous tables as they were.
RunOutcome RunImport(RunContext& context, RunHost& host, ImportReport* report = nullptr,
                     const ImportOptions& options = {});

}  // namespace tha
