// horadex-aulexa import FILE.xml [--workdir DIR] [--nivelex FILE] [--template CODE]
// [--backups DIR] [--check] [--fresh-codes] [--verbose]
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
#include "run/paths.h"
#include "storage/file_system.h"
#include "text/text_encoding.h"
#include "import/import_run.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

// The first list names the options that need a value, the last one the flags that refuse it:
// `--check=1` is a usage error, and so is `--backups` as the last word.
const OrderSyntax kImportSyntax{
    "Uso: horadex-aulexa import ARCHIVO.xml [--workdir DIR] [--nivelex ARCHIVO] "
    "[--template CODIGO] [--backups DIR] [--check] [--fresh-codes] [--verbose]\n",
    "Crea las tablas de trabajo de Horadex a partir del XML exportado por Aulexa.\n"
    "  --workdir DIR       el directorio de trabajo de Horadex\n"
    "  --nivelex ARCHIVO   la tabla de niveles (por defecto NIVELEX.DBF junto al programa)\n"
    "  --template CODIGO   la plantilla de jornada, cuando el archivo trae varias\n"
    "  --backups DIR       dónde guardar la copia de las tablas que se sustituyen (por defecto\n"
    "                      en la carpeta de datos del usuario; véase 'restore --help')\n"
    "  --check             comprueba sin escribir nada: qué tablas escribiría y qué cambiaría\n"
    "  --fresh-codes       da todos los códigos de nuevo, en el orden del archivo, como una\n"
    "                      primera importación; sin ella, cada profesor, aula, unidad, materia\n"
    "                      y actividad conserva el código que tenía en las tablas anteriores,\n"
    "                      y el horario ya resuelto sigue valiendo. Úsela al empezar un curso\n"
    "                      nuevo, antes de resolver el horario\n"
    "  --verbose           todos los avisos, uno por línea, tras el resumen por clases\n",
    {"--workdir", "--nivelex", "--template", "--backups"},
    "Falta el archivo XML",
    {"--check", "--fresh-codes", "--verbose"}};

}  // namespace

// Arguments and working directory are settled before the run is called, so a usage error or a
// wrong directory ends the order before any table is touched.
int RunImportCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kImportSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  std::optional<RunContext> context = ConversionContext(*parsed);
  if (!context) return kExitError;

  ImportOptions options;
  // Paths arrive as UTF-8 and must go through PathFromUtf8, or an accented folder name could be
  // misread on Windows. A path that is not given leaves its field at the default, which the run
  // resolves.
  if (const std::optional<std::string> nivelex = parsed->Value("--nivelex")) {
    options.nivelex = files::PathFromUtf8(*nivelex);
  }
  if (const std::optional<std::string> backups = parsed->Value("--backups")) {
    options.backups = files::PathFromUtf8(*backups);
  }
  options.check = parsed->Has("--check");
  options.fresh_codes = parsed->Has("--fresh-codes");
  // An absent code and an empty one differ: without `--template` this stays empty and the host
  // asks or throws, while `--template=` counts as a given code with no characters.
  std::optional<std::string> template_cp1252;
  if (const std::optional<std::string> code = parsed->Value("--template")) {
    // The host takes codes in Windows-1252, where É is the single byte C9; left as the UTF-8 pair
    // C3 89 it would not match.
    template_cp1252 = Utf8ToCp1252(*code);
  }

  ConsoleHost host(ExchangeFileText(*parsed->operand), template_cp1252);
  ImportReport report;
  // Exceptions are not caught here, such as the host's error when a template must be chosen and
  // there is no terminal; they reach main, which prints them and picks the exit code. The report
  // is filled through the pointer and read only afterwards.
  const RunOutcome outcome = RunImport(*context, host, &report, options);
  return ConversionExit(outcome, report, parsed->Has("--verbose"));
}

}  // namespace tha::cli
