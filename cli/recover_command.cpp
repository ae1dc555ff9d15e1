// horadex-aulexa recover [--workdir DIR]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "storage/file_system.h"
#include "run/paths.h"
#include "storage/replacement_journal.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

const OrderSyntax kRecoverSyntax{
    "Uso: horadex-aulexa recover [--workdir DIR]\n",
    "Termina o deshace lo que dejó a medias una conversión interrumpida (cada conversión lo\n"
    "hace también antes de empezar).\n"
    "  --workdir DIR   el directorio de trabajo de Horadex\n",
    {"--workdir"},
    {}};

// The lock both directions take.
constexpr const char* kLockFile = ".horadex-aulexa.lock";

}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kRecoverSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  const std::optional<std::string> workdir = parsed->Value("--workdir");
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
