// horadex-aulexa import FILE.xml [--workdir DIR] [--nivelex FILE] [--template CODE]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/console_host.h"
#include "run/paths.h"
#include "text/text_encoding.h"
#include "import/import_run.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kImportUsage =
    "Uso: horadex-aulexa import ARCHIVO.xml [--workdir DIR] [--nivelex ARCHIVO] "
    "[--template CODIGO]\n";

std::string PathToUtf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

int UsageError(const std::string& problem) {
  std::cerr << problem << "\n" << kImportUsage;
  return kExitUsage;
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& args) {
  std::optional<std::string> file;
  std::optional<std::string> workdir;
  std::optional<std::string> nivelex;
  std::optional<std::string> template_code;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--workdir" || arg == "--nivelex" || arg == "--template") {
      if (i + 1 == args.size()) return UsageError("Falta el valor de " + arg);
      std::optional<std::string>& option =
          arg == "--workdir" ? workdir : arg == "--nivelex" ? nivelex : template_code;
      option = args[++i];
    } else if (arg.size() > 1 && arg.front() == '-') {
      return UsageError("Opción desconocida: " + arg);
    } else if (file) {
      return UsageError("Sobra el argumento: " + arg);
    } else {
      file = arg;
    }
  }
  if (!file) return UsageError("Falta el archivo XML");

  RunContext context;
  context.working_directory = workdir ? PathFromUtf8(*workdir) : DefaultWorkingDirectory();
  context.program_directory = ExecutableDirectory();
  // Never created here: the timetable product owns the directory, and a missing one usually
  // means a wrong path.
  std::error_code ignored;
  if (!fs::is_directory(context.working_directory, ignored)) {
    std::cerr << "No existe el directorio de trabajo: " << PathToUtf8(context.working_directory)
              << "\n";
    return kExitError;
  }

  ImportOptions options;
  if (nivelex) options.nivelex = PathFromUtf8(*nivelex);
  std::optional<std::string> template_cp1252;
  if (template_code) template_cp1252 = Utf8ToCp1252(*template_code);

  // The file in its preferred form, so that the paths made beside it show one kind of separator.
  ConsoleHost host(PathToUtf8(PathFromUtf8(*file)), template_cp1252);
  ImportReport report;
  switch (RunImport(context, host, &report, options)) {
    case RunOutcome::kCompleted:
      std::cout << report.Text();
      return kExitOk;
    case RunOutcome::kFileMissing:
    case RunOutcome::kStopped:
      return kExitPrecondition;
  }
  return kExitError;
}

}  // namespace tha::cli
