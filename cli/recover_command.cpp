// horadex-aulexa recover [--workdir DIR]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "storage/file_system.h"
#include "run/paths.h"
#include "storage/replacement_journal.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecoverUsage = "Uso: horadex-aulexa recover [--workdir DIR]\n";

// The lock both directions take.
constexpr const char* kLockFile = ".horadex-aulexa.lock";

int UsageError(const std::string& problem) {
  std::cerr << problem << "\n" << kRecoverUsage;
  return kExitUsage;
}

}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args) {
  std::optional<std::string> workdir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--workdir") return UsageError("Argumento no válido: " + args[i]);
    if (i + 1 == args.size()) return UsageError("Falta el valor de --workdir");
    workdir = args[++i];
  }
  const fs::path directory = workdir ? PathFromUtf8(*workdir) : DefaultWorkingDirectory();
  std::error_code ignored;
  if (!fs::is_directory(directory, ignored)) {
    std::cerr << "No existe el directorio de trabajo: " << files::PathText(directory) << "\n";
    return kExitError;
  }
  const std::optional<files::DirectoryLock> lock =
      files::DirectoryLock::TryAcquire(directory, kLockFile);
  if (!lock) {
    std::cerr << "Otra conversión está trabajando en el directorio '"
              << files::PathText(directory) << "'. Espere a que termine.\n";
    return kExitError;
  }
  switch (journal::Recover(directory)) {
    case journal::Recovery::kNothing:
      std::cout << "No había nada que recuperar.\n";
      break;
    case journal::Recovery::kCleared:
      std::cout << "Se han borrado los restos de una conversión interrumpida; las tablas no "
                   "cambian.\n";
      break;
    case journal::Recovery::kFinished:
      std::cout << "Se ha terminado una sustitución de tablas interrumpida: las tablas nuevas "
                   "están en su sitio.\n";
      break;
  }
  return kExitOk;
}

}  // namespace tha::cli
