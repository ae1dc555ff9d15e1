// horadex-aulexa: the converter on the command line.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "run/run_host.h"
#include "run/paths.h"

namespace {

// Orders and options are repeated here by hand from each order's own syntax, so a change there
// needs one here too. The exit codes in the last line are the ones scripts rely on.
constexpr const char* kUsage =
    "Uso: horadex-aulexa ORDEN [opciones]\n"
    "\n"
    "Convierte datos entre Aulexa (archivos XML) y Horadex (tablas dBase).\n"
    "\n"
    "Órdenes:\n"
    "  import ARCHIVO.xml [--workdir DIR] [--nivelex ARCHIVO] [--template CODIGO]\n"
    "                     [--backups DIR]\n"
    "      Crea las tablas de trabajo de Horadex a partir del XML exportado por Aulexa, y guarda\n"
    "      una copia de las que sustituye.\n"
    "  export ARCHIVO.xml [--workdir DIR] [--output RUTA]\n"
    "      Escribe el horario resuelto (SOLUC) como un XML nuevo para Aulexa.\n"
    "  recover [--workdir DIR]\n"
    "      Termina o deshace lo que dejó a medias una conversión interrumpida (cada conversión\n"
    "      lo hace también antes de empezar).\n"
    "  restore [NOMBRE] [--workdir DIR] [--backups DIR] [--list]\n"
    "      Devuelve las tablas que sustituyó una importación (la última, o la copia NOMBRE);\n"
    "      --list muestra las copias guardadas.\n"
    "  dump TABLA.DBF [--format csv|json]\n"
    "      Muestra cualquier tabla dBase en UTF-8.\n"
    "  --help      Muestra esta ayuda.\n"
    "  --version   Muestra la versión.\n"
    "\n"
    "El directorio de trabajo es HORADEX_WORKDIR; si no existe esa variable, C:\\HTEMP en Windows\n"
    "o drive_c/HTEMP dentro del prefijo de Wine ($WINEPREFIX, por defecto ~/.wine).\n"
    "\n"
    "Códigos de salida: 0 terminado, 1 error, 2 uso incorrecto, 3 falta un archivo necesario.\n";

}  // namespace

int main(int argc, char** argv) {
  // The standard streams are set up before anything is written to them.
  tha::SetBinaryStandardStreams();
  tha::KeepFreedMemoryForReuse();
  // Needs a name and this place: on Windows its lifetime is the time during which text for a
  // console goes out as UTF-16, and its destructor flushes what is left. Declared outside the try
  // block, it also covers the messages of the handlers below.
  const tha::cli::ConsoleStreams console;
  const std::vector<std::string> args = tha::CommandLineArguments(argc, argv);
  // The same text goes to standard error with the usage code when no order is given, but to
  // standard output with success when help is asked for. Past this test, taking the first word and
  // begin() + 1 is valid.
  if (args.empty()) {
    std::cerr << kUsage;
    return tha::cli::kExitUsage;
  }
  const std::string command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    // Only the first word is compared here; in `import --help` the option belongs to the order,
    // which prints its own help.
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsage;
      return tha::cli::kExitOk;
    }
    if (command == "--version") {
      std::cout << "horadex-aulexa " << THA_VERSION << "\n";
      return tha::cli::kExitOk;
    }
    // Every match returns, so control gets past the try block only when no order has that name.
    if (command == "dump") return tha::cli::RunDumpCommand(rest);
    if (command == "import") return tha::cli::RunImportCommand(rest);
    if (command == "export") return tha::cli::RunExportCommand(rest);
    if (command == "recover") return tha::cli::RunRecoverCommand(rest);
    if (command == "restore") return tha::cli::RunRestoreCommand(rest);
  } catch (const tha::MissingPrecondition& missing) {
    std::cerr << missing.what() << "\n" << missing.Hint() << "\n";
    return tha::cli::kExitPrecondition;
  } catch (const std::bad_alloc&) {
    std::cerr << "No hay memoria suficiente para terminar la conversión.\n";
    return tha::cli::kExitError;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return tha::cli::kExitError;
  }
  std::cerr << "Orden desconocida: " << command << "\n\n" << kUsage;
  return tha::cli::kExitUsage;
}
