// What the import and the export orders share: the run's context, the exchange file as the
// dialog would give it, and how the run's end becomes the output and the exit code.
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "run/run_host.h"

namespace tha::cli {

// The working directory of --workdir (else the default one) and the program's own directory;
// nothing once it has said that the working directory does not exist.
std::optional<RunContext> ConversionContext(const OrderArguments& parsed);

// The file named on the command line in its preferred form, so that the paths made beside it
// show one kind of separator.
std::string ExchangeFileText(const std::string& operand);

// The summary and the report on standard output when the run completed; the exit code.
template <typename Report>
int ConversionExit(RunOutcome outcome, const Report& report, bool verbose) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      std::cout << report.Summary() << "\n\n" << report.Text(verbose);
      if (!verbose && !report.warnings.empty()) {
        std::cout << "Cada aviso, uno por línea: la misma orden con --verbose.\n";
      }
      return kExitOk;
    case RunOutcome::kFileMissing:
    case RunOutcome::kStopped:
      return kExitPrecondition;
  }
  return kExitError;
}

}  // namespace tha::cli
