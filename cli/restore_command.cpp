// horadex-aulexa restore [NAME] [--workdir DIR] [--backups DIR] [--list]
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "run/paths.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "workdir/replacement.h"
#include "workdir/restore.h"
#include "workdir/table_backups.h"

namespace tha::cli {

namespace {

namespace fs = std::filesystem;

// Puts back the tables of a working directory from one of its backups, or lists those backups.
// RunRestoreCommand parses the arguments, checks the directory and reads the list of backups once;
// that list, oldest first, serves the listing, the check of a given name and the names shown in an
// error. Replacing the tables is left to workdir::RestoreTables, whose report PrintRestore turns
// into text. Origin and TableName word a manifest alike in the listing and in that report.
const OrderSyntax kRestoreSyntax{
    "Uso: horadex-aulexa restore [NOMBRE] [--workdir DIR] [--backups DIR] [--list]\n",
    "Devuelve al directorio de trabajo las tablas que sustituyó una importación. Cada importación\n"
    "guarda antes una copia de las tablas que sustituye (se conservan las 10 últimas de cada\n"
    "directorio de trabajo); sin NOMBRE se restaura la más reciente. Las tablas que había se\n"
    "guardan a su vez como copia, de modo que también una restauración se puede deshacer.\n"
    "  NOMBRE          la copia, por su fecha y hora (2026-12-13_08-15-02), como la muestra --list\n"
    "  --workdir DIR   el directorio de trabajo de Horadex\n"
    "  --backups DIR   la carpeta de las copias; por defecto, en Windows\n"
    "                  %LOCALAPPDATA%\\TransHoradexAulexa\\copias, y en Linux\n"
    "                  $XDG_STATE_HOME/transhoradexaulexa/copias (sin XDG_STATE_HOME,\n"
    "                  ~/.local/state/transhoradexaulexa/copias)\n"
    "  --list          muestra las copias del directorio de trabajo, de la más antigua a la más\n"
    "                  reciente, sin restaurar nada\n",
    {"--workdir", "--backups"},
    {},
    {"--list"},
    true};

// "al importar FILE" or "al restaurar la copia NAME": what replaced the tables a backup keeps.
std::string Origin(const backups::Manifest& manifest) {
  // An imported file takes precedence over a restored backup. A manifest that names neither gives
  // an empty text, and both callers test for that so as to leave the phrase out.
  if (!manifest.imported_file.empty()) return "al importar " + manifest.imported_file;
  if (!manifest.restored_backup.empty()) {
    return "al restaurar la copia " + manifest.restored_backup;
  }
  return {};
}

// A table's name without ".DBF", as the import's report shows it.
std::string TableName(const std::string& file) {
  // The ending is compared in upper case but cut from the name as it was given, so "Asignomt.dbf"
  // gives "Asignomt"; a name with another ending comes back whole.
  return UpperAscii(file).ends_with(".DBF") ? file.substr(0, file.size() - 4) : file;
}

// `latest` comes from the caller, since a backup alone does not tell its place among the others.
void PrintBackup(const backups::Backup& backup, bool latest) {
  std::cout << backup.name << (latest ? "  (la más reciente)" : "") << "\n"
            << "  fecha: " << backup.manifest.date << "\n";
  if (const std::string origin = Origin(backup.manifest); !origin.empty()) {
    std::cout << "  sustituidas " << origin << "\n";
  }
  std::string rows;
  for (const auto& [file, count] : backup.manifest.rows) {
    // The separator goes before each table but the first. A count is optional: a table with no
    // rows shows "0", while one without a count shows "(ilegible)", so the two are not confused.
    rows += (rows.empty() ? "" : ", ") + TableName(file) + " " +
            (count ? std::to_string(*count) : "(ilegible)");
  }
  std::cout << "  filas: " << rows << "\n";
}

// Having no backups is a normal answer to a listing, so it ends with kExitOk, whereas
// RunRestoreCommand ends a restore in the same situation with kExitPrecondition.
int List(const std::vector<backups::Backup>& all, const std::string& directory,
         const std::string& folder) {
  if (all.empty()) {
    std::cout << "No hay copias de las tablas de " << directory << " en '" << folder << "'.\n";
    return kExitOk;
  }
  std::cout << "Copias de las tablas de " << directory << " en '" << folder
            << "', de la más antigua a la más reciente:\n";
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::cout << "\n";
    // The last element is the most recent one. This rests on the order of `all`, oldest first;
    // with another order the mark would go to the wrong backup.
    PrintBackup(all[i], i + 1 == all.size());
  }
  return kExitOk;
}

// Tells the outcome once the tables are already replaced: first an interrupted replacement that
// was finished, then the tables restored, then where the previous ones went, and last the warning
// about SOLUC.DBF.
void PrintRestore(const workdir::RestoreReport& report, const std::string& directory) {
  const backups::Manifest& restored = report.restored.manifest;
  if (report.finished_interrupted) {
    std::cout << "Antes se ha terminado una sustitución de tablas que se interrumpió.\n";
  }
  std::cout << "Tablas restauradas en " << directory << ": las de la copia "
            << report.restored.name << ", sustituidas el " << restored.date;
  if (const std::string origin = Origin(restored); !origin.empty()) std::cout << " " << origin;
  std::cout << ".\n";
  for (const auto& [file, count] : restored.rows) {
    std::string name = TableName(file);
    // Pads to twelve characters so that the counts line up: "ASIGNOMT" gets four blanks. Taking
    // the larger of the two sizes keeps resize from cutting a longer name.
    name.resize(std::max<std::size_t>(name.size(), 12), ' ');
    std::cout << "  " << name
              << (count ? std::to_string(*count) + (*count == 1 ? " fila" : " filas")
                        : std::string("(ilegible)"))
              << "\n";
  }
  // An empty path means that there were no tables to keep, so there is no backup to name and no
  // command for undoing the restore.
  if (report.kept.empty()) {
    std::cout << "El directorio de trabajo no tenía tablas que guardar antes de restaurar.\n";
  } else {
    // The folder's own name is what the command takes as its operand, so the line printed can be
    // typed back as it stands; the full path is shown beside it.
    const std::string kept = files::PathText(report.kept.filename());
    std::cout << "Las tablas que había se han guardado antes en la copia " << kept << " ("
              << files::PathText(report.kept) << "); 'horadex-aulexa restore " << kept
              << "' las devuelve.\n";
  }
  if (report.soluc_outdated) {
    std::cout << "Atención: SOLUC.DBF, el horario resuelto, es posterior a estas tablas: se "
                 "resolvió con las que las sustituyeron. Resuelva de nuevo el horario en Horadex "
                 "antes de exportar.\n";
  }
}

}  // namespace

int RunRestoreCommand(const std::vector<std::string>& args) {
  int exit_code = kExitOk;
  const std::optional<OrderArguments> parsed =
      ParseOrderArguments(kRestoreSyntax, args, &exit_code);
  // Without parsed arguments there is nothing to run, and the exit code is the one
  // ParseOrderArguments left in `exit_code`.
  if (!parsed) return exit_code;
  const std::optional<std::string> given = parsed->Value("--workdir");
  const fs::path directory = given ? files::PathFromUtf8(*given) : DefaultWorkingDirectory();
  // Checked before the backups are looked up, as they are kept by working directory.
  if (!RequireWorkingDirectory(directory)) return kExitError;
  // Stays empty when --backups is not given. It is kept as an optional because RestoreTables takes
  // it too, as well as BackupRoot.
  std::optional<fs::path> root_given;
  if (const std::optional<std::string> backups = parsed->Value("--backups")) {
    root_given = files::PathFromUtf8(*backups);
  }
  const fs::path root = workdir::BackupRoot(root_given);
  const std::vector<backups::Backup> all = backups::List(root, directory);
  const std::string shown = files::PathText(directory);
  const std::string folder = files::PathText(backups::DirectoryFolder(root, directory));

  if (parsed->Has("--list")) {
    // A name has no meaning in a listing, so it is refused instead of being silently ignored.
    if (parsed->operand) {
      return UsageError(kRestoreSyntax, "Sobra el argumento: " + *parsed->operand);
    }
    return List(all, shown, folder);
  }
  if (all.empty()) {
    std::cerr << "No hay copias de las tablas de " << shown << " en '" << folder
              << "': no hay nada que restaurar.\n";
    return kExitPrecondition;
  }
  // The name is checked here, before RestoreTables is called, so that a mistyped one ends as a
  // usage error that shows the names to choose from, with no table touched. Without a name this
  // check is skipped.
  if (parsed->operand && workdir::ChooseBackup(all, parsed->operand) == nullptr) {
    std::string names;
    for (const backups::Backup& backup : all) names += "\n  " + backup.name;
    return UsageError(kRestoreSyntax, "No hay ninguna copia '" + *parsed->operand +
                                          "' de las tablas de " + shown + ". Las copias son:" +
                                          names);
  }
  PrintRestore(workdir::RestoreTables(directory, root_given, parsed->operand), shown);
  return kExitOk;
}

}  // namespace tha::cli
