// horadex-aulexa recover [--workdir DIR]
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "run/paths.h"
#include "storage/file_system.h"
#include "workdir/working_directory.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

// The empty operand text, with no optional operand allowed, makes the parser refuse any bare word:
// a directory has to be given with `--workdir`.
const OrderSyntax kRecoverSyntax{
    "Uso: horadex-aulexa recover [--workdir DIR]\n",
    "Termina o deshace lo que dejó a medias una conversión interrumpida (cada conversión lo\n"
    "hace también antes de empezar).\n"
    "  --workdir DIR   el directorio de trabajo de Horadex\n",
    {"--workdir"},
    {},
    {}};


}  // namespace

int RunRecoverCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed = ParseOrderArguments(kRecoverSyntax, args, &exit_code);
  if (!parsed) return exit_code;
  const std::optional<std::string> given = parsed->Value("--workdir");
  // The default directory is looked up only when the option is absent.
  const fs::path directory = given ? files::PathFromUtf8(*given)
                                   : DefaultWorkingDirectory();
  // Tested before Recover is called, so a mistyped path gives an error instead of a message that
  // there was nothing to recover.
  if (!RequireWorkingDirectory(directory)) return kExitError;
  // All three results count as success and differ just in the message, so a script cannot tell
  // them apart by the exit code. An exception from the recovery is not caught here; main prints it
  // and returns a failure code.
  switch (workdir::Recover(directory)) {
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
