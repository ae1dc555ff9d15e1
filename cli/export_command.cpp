// horadex-aulexa export FILE.xml [--workdir DIR] [--output PATH] [--verbose]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/conversion_order.h"
#include "cli/console_host.h"
#include "cli/options.h"
#include "export/export_run.h"
#include "run/paths.h"
#include "storage/file_system.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

// Both options in the first list take a value and `--verbose` takes none; the parser tells them
// apart only by these lists, so a new option must be added here as well as to the help text.
const OrderSyntax kExportSyntax{
    "Uso: horadex-aulexa export ARCHIVO.xml [--workdir DIR] [--output RUTA] [--verbose]\n",
    "Escribe el horario resuelto (SOLUC) como un XML nuevo para Aulexa, por defecto\n"
    "\"ResultadoHoradex\" seguido del nombre del archivo, a su lado.\n"
    "  --workdir DIR   el directorio de trabajo de Horadex\n"
    "  --output RUTA   dónde escribir el XML nuevo\n"
    "  --verbose       todos los avisos, uno por línea, tras el resumen por clases\n",
    {"--workdir", "--output"},
    "Falta el archivo XML",
    {"--verbose"}};

}  // namespace

int RunExportCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kExportSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  std::optional<RunContext> context = ConversionContext(*parsed);
  // ConversionContext has already printed why there is no context, so only the exit code is left
  // to give.
  if (!context) return kExitError;

  ExportOptions options;
  // Without `--output` the field keeps its default, and the run names the new file itself.
  if (const std::optional<std::string> output = parsed->Value("--output")) {
    options.output = files::PathFromUtf8(*output);
  }

  // The operand answers the file dialog, and no template code is passed because the order has no
  // option for one. The host and the report are locals that outlive the run, which receives both
  // by reference or pointer.
  ConsoleHost host(ExchangeFileText(*parsed->operand), std::nullopt);
  ExportReport report;
  const RunOutcome outcome = RunExport(*context, host, &report, options);
  return ConversionExit(outcome, report, parsed->Has("--verbose"));
}

}  // namespace tha::cli
