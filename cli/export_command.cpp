// horadex-aulexa export FILE.xml [--workdir DIR] [--output PATH]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/console_host.h"
#include "export/export_run.h"
#include "run/paths.h"
#include "storage/file_system.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExportUsage =
    "Uso: horadex-aulexa export ARCHIVO.xml [--workdir DIR] [--output RUTA]\n";

int UsageError(const std::string& problem) {
  std::cerr << problem << "\n" << kExportUsage;
  return kExitUsage;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args) {
  std::optional<std::string> file;
  std::optional<std::string> workdir;
  std::optional<std::string> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--workdir" || arg == "--output") {
      if (i + 1 == args.size()) return UsageError("Falta el valor de " + arg);
      (arg == "--workdir" ? workdir : output) = args[++i];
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
  // Never created here: the timetable product owns the directory.
  std::error_code ignored;
  if (!fs::is_directory(context.working_directory, ignored)) {
    const std::u8string shown = context.working_directory.u8string();
    std::cerr << "No existe el directorio de trabajo: " << std::string(shown.begin(), shown.end())
              << "\n";
    return kExitError;
  }

  ExportOptions options;
  if (output) options.output = PathFromUtf8(*output);

  // The file in its preferred form, so that the output path made beside it shows one kind of
  // separator.
  ConsoleHost host(files::PathText(PathFromUtf8(*file)), std::nullopt);
  ExportReport report;
  switch (RunExport(context, host, &report, options)) {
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
