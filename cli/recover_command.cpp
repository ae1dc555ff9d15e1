// horadex-aulexa recover [--workdir DIR]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "run/paths.h"
#include "storage/working_directory.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecoverUsage = "Uso: horadex-aulexa recover [--workdir DIR]\n";

int UsageError(const std::string& problem) {
  std::cerr << problem << "\n" << kRecoverUsage;
  return kExitUsage;
}

}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args) {
  std::optional<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--workdir") return UsageError("Argumento no válido: " + args[i]);
    if (i + 1 == args.size()) return UsageError("Falta el valor de --workdir");
    given = args[++i];
  }
  const fs::path directory = given ? fs::path(std::u8string(given->begin(), given->end()))
                                   : DefaultWorkingDirectory();
  const workdir::Hold hold(directory);
  switch (hold.Recovered()) {
    case workdir::Recovery::kNothing:
      std::cout << "No había nada que recuperar.\n";
      break;
    case workdir::Recovery::kCleared:
      std::cout << "Se han borrado los restos de una conversión interrumpida; las tablas no "
                   "cambian.\n";
      break;
    case workdir::Recovery::kFinished:
      std::cout << "Se ha terminado una sustitución de tablas interrumpida: las tablas nuevas "
                   "están en su sitio.\n";
      break;
  }
  return kExitOk;
}

}  // namespace tha::cli
