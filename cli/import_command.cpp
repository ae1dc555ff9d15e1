// horadex-aulexa import FILE.xml [--workdir DIR] [--nivelex FILE] [--template CODE]
// [--backups DIR] [--check] [--verbose]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/console_host.h"
#include "cli/options.h"
#include "run/paths.h"
#include "storage/file_system.h"
#include "text/text_encoding.h"
#include "import/import_run.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

const OrderSyntax kImportSyntax{
    "Uso: horadex-aulexa import ARCHIVO.xml [--workdir DIR] [--nivelex ARCHIVO] "
    "[--template CODIGO] [--backups DIR] [--check] [--verbose]\n",
    "Crea las tablas de trabajo de Horadex a partir del XML exportado por Aulexa.\n"
    "  --workdir DIR       el directorio de trabajo de Horadex\n"
    "  --nivelex ARCHIVO   la tabla de niveles (por defecto NIVELEX.DBF junto al programa)\n"
    "  --template CODIGO   la plantilla de jornada, cuando el archivo trae varias\n"
    "  --backups DIR       dónde guardar la copia de las tablas que se sustituyen (por defecto\n"
    "                      en la carpeta de datos del usuario; véase 'restore --help')\n"
    "  --check             comprueba sin escribir nada: qué tablas escribiría y qué cambiaría\n"
    "  --verbose           todos los avisos, uno por línea, tras el resumen por clases\n",
    {"--workdir", "--nivelex", "--template", "--backups"},
    "Falta el archivo XML",
    {"--check", "--verbose"}};

}  // namespace

int RunImportCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kImportSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  const std::string file = *parsed->operand;
  const std::optional<std::string> workdir = parsed->Value("--workdir");
  const bool verbose = parsed->Has("--verbose");
  const std::optional<std::string> nivelex = parsed->Value("--nivelex");
  const std::optional<std::string> template_code = parsed->Value("--template");

  RunContext context;
  context.working_directory = workdir ? files::PathFromUtf8(*workdir) : DefaultWorkingDirectory();
  context.program_directory = ExecutableDirectory();
  if (!RequireWorkingDirectory(context.working_directory)) return kExitError;

  ImportOptions options;
  if (nivelex) options.nivelex = files::PathFromUtf8(*nivelex);
  if (const std::optional<std::string> backups = parsed->Value("--backups")) {
    options.backups = files::PathFromUtf8(*backups);
  }
  options.check = parsed->Has("--check");
  std::optional<std::string> template_cp1252;
  if (template_code) template_cp1252 = Utf8ToCp1252(*template_code);

  // The file in its preferred form, so that the paths made beside it show one kind of separator.
  ConsoleHost host(files::PathText(files::PathFromUtf8(file)), template_cp1252);
  ImportReport report;
  switch (RunImport(context, host, &report, options)) {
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
