// The export run: the solved timetable becomes a new exchange file for the platform.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/report_text.h"
#include "run/run_host.h"

namespace tha {

struct ExportOptions {
  // By default "ResultadoHoradex" followed by the input's file name, in the input's directory.
  std::optional<std::filesystem::path> output;
};

struct ExportReport {
  std::filesystem::path output;
  std::size_t teachers = 0;
  std::size_t activities = 0;
  std::vector<Warning> warnings;
  bool solution_stale = false;  // SOLUC is older than the tables: the first warning says so
  // For a person (UTF-8), beneath the summary: every warning in full; without `every_warning`,
  // nothing, the warnings left to the summary.
  std::string Text(bool every_warning = true) const;
  // At a glance (UTF-8): a stale SOLUC first, the file written, its teachers and activities, the
  // number of warnings, then the warnings grouped by kind, one line each.
  std::string Summary() const;
};

// The whole run, from the file dialog to "Proceso finalizado". Errors are thrown with their own
// text (UTF-8); the tables are released and nothing is written.
RunOutcome RunExport(RunContext& context, RunHost& host, ExportReport* report = nullptr,
                     const ExportOptions& options = {});

// "ResultadoHoradex" followed by the input's file name, in the input's directory.
std::filesystem::path DefaultOutputPath(const std::filesystem::path& input);

}  // namespace tha
