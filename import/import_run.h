// The import run: the platform's exchange file becomes a fresh set of working tables.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/run_host.h"

namespace tha {

struct ImportOptions {
  // The level table; by default NIVELEX.DBF in the program directory, found whatever its case.
  std::optional<std::filesystem::path> nivelex;
};

struct ImportReport {
  std::filesystem::path working_directory;
  std::vector<std::pair<std::string, std::size_t>> rows;  // table name, rows written
  std::vector<std::string> warnings;                      // UTF-8, one line each
  std::string selected_jornada;                           // Windows-1252
  std::string Text() const;                               // UTF-8, for a person
  // One line at a glance (UTF-8): where the tables are, the rows written, the warnings.
  std::string Summary() const;
};

// The whole run, from the file dialog to "Proceso finalizado". Errors (document, tables, numbers)
// are thrown with their own text (UTF-8) and leave the previous tables as they were.
RunOutcome RunImport(RunContext& context, RunHost& host, ImportReport* report = nullptr,
                     const ImportOptions& options = {});

}  // namespace tha
