// The import run: checks its two preconditions, loads the exchange file, runs the seven steps into
// a staging folder and only then replaces the previous set of working tables.
#include "import/import_run.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "import/read_sections.h"
#include "storage/file_system.h"
#include "workdir/working_directory.h"
#include "text/text_encoding.h"
#include "run/report_text.h"
#include "run/run_opening.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/kept_codes.h"
#include "import/step_support.h"
#include "import/repeated_records.h"
#include "workdir/replacement.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNivelexNoEncontrado =
    "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale TRANSHORADEXAULEXA";
constexpr const char* kProcesoFinalizado = "Proceso finalizado";
constexpr const char* kComprobacionFinalizada =
    "Comprobación finalizada: no se ha modificado nada";

bool IsFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error);
}

std::optional<fs::path> LevelTable(const RunContext& context, const ImportOptions& options) {
  if (options.nivelex) {
    if (IsFile(*options.nivelex)) return *options.nivelex;
    return std::nullopt;
  }
  return files::FindFileIgnoringCase(context.program_directory, std::string(tables::kNivelex.file));
}

// A wrong file would replace a school's tables with empty ones: another program's XML, a platform
// file of another kind, or this program's own result for the platform, which has the same root
// and data block. None of them holds a record in the sections the import reads.
void RequirePlatformExport(const ExchangeDocument& document, const fs::path& file) {
  const std::string name = "El archivo " + files::QuotedPath(file);
  const pugi::xml_node root = document.Xml().document_element();
  if (std::string_view(root.name()) != "SERVICIO" || !root.child("BLOQUE_DATOS")) {
    throw std::runtime_error(name +
                             " no es un archivo de intercambio de Aulexa: no tiene el elemento "
                             "SERVICIO con BLOQUE_DATOS. No se ha modificado ninguna tabla.");
  }
  if (document.Xml().select_node(
          "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"HORARIOS_REGULARES\"]")) {
    throw std::runtime_error(
        name + " es un resultado de TransHoradexAulexa con los horarios para importar en Aulexa, "
               "no un archivo exportado por Aulexa. Elija el archivo que exportó Aulexa. No se ha "
               "modificado ninguna tabla.");
  }
  for (const Section* section : sections::kAll) {
    if (!SectionRecords(document, *section).empty()) return;
  }
  throw std::runtime_error(
      name + " no tiene datos en ninguna de las secciones que se importan (MATERIAS, ACTIVIDADES, "
             "EMPLEADOS, DEPENDENCIAS, CURSOS_DEL_CENTRO, UNIDADES, JORNADAS_ESCOLARES, "
             "TRAMOS_HORARIOS). No se ha modificado ninguna tabla.");
}

// Every record the steps will read is checked before the first of them runs: a field in another
// field's place stops the run with nothing written. Returns the report's notes on the sections read
// by their names in an order other than the usual one, and on the records the file repeats.
// The records of every section, each once, are kept in `read`, for the steps.
std::vector<Warning> CheckFieldNames(const ExchangeDocument& document, const fs::path& file,
                                     SectionFieldLists& read) {
  std::vector<std::string_view> reordered;
  std::vector<Warning> repeats;
  try {
    for (const Section* section : sections::kAll) {
      bool seen = false;
      std::vector<NodeList> records = ReadSectionFields(document, *section, seen);
      if (seen) reordered.push_back(section->name);
      AddRepeatedRecordWarnings(*section, LeaveOutRepeatedRecords(*section, records), repeats);
      read[section] = std::move(records);
    }
  } catch (const FieldOrderError& error) {
    throw FieldOrderError("El archivo " + files::QuotedPath(file) + ", " + error.what());
  }
  std::vector<std::string> notes;
  for (const std::string_view section : reordered) {
    notes.push_back(std::string(section) +
                    ": campos leídos por su nombre; el orden no es el habitual");
  }
  std::vector<Warning> warnings;
  AddNotes(warnings, notes);
  warnings.insert(warnings.end(), repeats.begin(), repeats.end());
  return warnings;
}

// The example level table makes a cycle work, but its levels are invented: a school's real data
// must not go to the timetable product with them unnoticed.
bool IsExampleLevelTable(const fs::path& nivelex) {
  dbase::Table table(nivelex.parent_path(), files::PathText(nivelex.filename()));
  table.Open(dbase::OpenMode::kShared);
  bool example = false;
  if (table.HasField("NOTA")) {
    for (const dbase::Row& first : table.Rows()) {
      example = first.Text(table.FieldIndex("NOTA")) == tables::kExampleLevelNote;
      break;
    }
  }
  table.Close();
  return example;
}

void CountRows(const fs::path& directory, ImportReport& report) {
  for (const tables::WorkingTable* imported : tables::kImportTables) {
    report.rows.emplace_back(std::string(imported->name),
                             dbase::CountRecords(directory / std::string(imported->file)));
  }
}

// The seven steps, their tables written into `tables_directory`; then the row counts.
void Convert(const ExchangeDocument& document, SectionFieldLists read,
             ReplacedCodes* replaced, const fs::path& tables_directory,
             const fs::path& nivelex, const fs::path& exchange_file, RunHost& host,
             ImportReport& report) {
  ImportContext import(document, tables_directory, nivelex, exchange_file, host, report);
  import.section_fields = std::move(read);
  import.replaced = replaced;
  TransformarMaterias(import);
  TransformarActividades(import);
  TransformarEmpleados(import);
  TransformarDependencias(import);
  TransformarCursosUnidades(import);
  TransformarAsignaciones(import);
  TransformarJornadas(import);
  report.selected_jornada = import.selected_jornada;
  if (IsExampleLevelTable(nivelex)) {
    report.warnings.push_back(
        {WarningKind::kExampleLevelTable,
         "NIVELEX.DBF es la tabla de niveles de ejemplo que trae el programa, con niveles "
         "inventados: póngala en su lugar la del proveedor de Aulexa antes de convertir los "
         "datos de un centro real.",
         {},
         {}});
  }
  CountRows(tables_directory, report);
}

// The codes the working directory's tables gave each key, for the new tables to keep; nothing on a
// first import, when fresh codes are asked for, or when the tables cannot be read (the report then
// says so, and codes are issued afresh).
std::optional<ReplacedCodes> CodesToKeep(const fs::path& working_directory,
                                         const ImportOptions& options,
                                         std::vector<Warning>& warnings) {
  if (options.fresh_codes) return std::nullopt;
  try {
    return ReadReplacedCodes(working_directory);
  } catch (const std::exception& error) {
    AddNotes(warnings, {std::string("No se han podido leer las tablas anteriores para conservar "
                                    "sus códigos (") +
                        error.what() + "): los códigos se dan de nuevo, como en una primera "
                                       "importación."});
    return std::nullopt;
  }
}

// The solved timetable's lessons of keys the file no longer holds: their codes are left to them,
// so no lesson goes to someone else, but the platform will not receive them as they were.
void WarnLessonsOfRemovedKeys(ReplacedCodes& replaced, ImportReport& report) {
  struct Solved {
    std::string_view table;
    std::string_view field;  // of SOLUC
    std::string_view what;
    std::string_view outcome;
  };
  constexpr Solved kSolved[] = {
      {"PROFT", "PROF", "del profesor", "no se exportarán"},
      {"ASIGNOMT", "ASIG", "de la materia o actividad", "se exportarán sin su materia"},
      {"GRUPOST", "CODGRUPO", "de la unidad", "se exportarán sin su unidad"},
      {"AULAT", "AULA", "del aula", "se exportarán con un aula que Aulexa ya no tiene"},
  };
  for (const TableChanges& table : report.changes.tables) {
    for (const Solved& solved : kSolved) {
      if (table.table != solved.table) continue;
      if (!table.removed.empty()) replaced.ReadSolvedTimetable();
      for (const ComparedRow& row : table.removed) {
        const std::size_t lessons = replaced.LessonsOf(solved.field, row.code);
        if (lessons == 0) continue;
        report.warnings.push_back(
            {WarningKind::kStaleSolution,
             "SOLUC.DBF tiene " + CountText(lessons, "clase", "clases") + " " +
                 std::string(solved.what) + " " + Quoted(row.name) + " (código " +
                 Quoted(row.code) + ", clave " + Quoted(row.key) +
                 "), que ya no está en el archivo de Aulexa: " + std::string(solved.outcome) +
                 ".",
             std::string(solved.table) + " " + Quoted(row.code) + ": " +
                 CountText(lessons, "clase", "clases"),
             {}});
      }
    }
  }
  if (!replaced.solved_error.empty()) {
    AddNotes(report.warnings,
             {"SOLUC.DBF no se ha podido leer (" + replaced.solved_error +
              "): los códigos nuevos no se han comparado con los del horario resuelto."});
  }
}

// What the new set changes in the working directory's. A solved timetable names its teachers,
// units, subjects and rooms by their codes: when a code now names another row, its lessons would
// go to other people, and that comes before every other warning.
void CompareWithWorkingTables(const fs::path& working_directory, const fs::path& staged,
                              ImportReport& report) {
  report.changes = CompareTableSets(working_directory, staged);
  if (!report.changes.CodesChangeOwner()) return;
  if (!files::FindFileIgnoringCase(working_directory, std::string(tables::kSoluc.file))) return;
  std::string tables;
  for (const TableChanges& table : report.changes.tables) {
    if (table.reowned.empty()) continue;
    tables += (tables.empty() ? "" : ", ") + table.table;
  }
  report.warnings.insert(
      report.warnings.begin(),
      {WarningKind::kStaleSolution,
       "SOLUC.DBF, el horario resuelto, se refiere a los códigos anteriores, y hay códigos que "
       "ahora nombran a otras filas (" + tables + "). Resuelva de nuevo el horario en Horadex "
       "antes de exportar.",
       {},
       {}});
}

}  // namespace

std::string ImportReport::Text(bool every_warning) const {
  std::string text = checked ? "Comprobación: no se ha escrito nada; la importación escribiría:\n"
                             : "Tablas de trabajo escritas:\n";
  for (const auto& [table, count] : rows) {
    std::string name = table;
    name.resize(std::max<std::size_t>(name.size(), 12), ' ');
    text += "  " + name + std::to_string(count) + (count == 1 ? " fila\n" : " filas\n");
  }
  if (!selected_jornada.empty()) {
    text += "Jornada escolar: " + Cp1252ToUtf8(selected_jornada) + "\n";
  }
  if (!backup.empty()) {
    text += "Copia de las tablas sustituidas: " + files::PathText(backup) + "\n";
  }
  text += changes.Text();
  if (every_warning) text += FullWarningList(warnings);
  return text;
}

std::string ImportReport::Summary() const {
  std::size_t total = 0;
  for (const auto& [table, count] : rows) total += count;
  const std::string directory = files::PathText(fs::absolute(working_directory));
  std::string summary =
      (checked ? "Comprobación de " + directory + ", sin escribir nada: se escribirían "
               : "Tablas escritas en " + directory + ": ") +
      CountText(total, "fila", "filas") + "; " + CountText(warnings.size(), "aviso", "avisos") +
      ".";
  for (const std::string& line : GroupedWarnings(warnings)) summary += "\n  - " + line;
  for (const std::string& line : changes.SummaryLines()) summary += "\n" + line;
  return summary;
}

RunOutcome RunImport(RunContext& context, RunHost& host, ImportReport* report_out,
                     const ImportOptions& options) {
  const std::optional<fs::path> chosen = ChooseExistingExchangeFile(context, host);
  if (!chosen) return RunOutcome::kFileMissing;
  const fs::path& exchange_file = *chosen;
  const std::optional<fs::path> nivelex = LevelTable(context, options);
  if (!nivelex && options.nivelex) {
    // A table named by the person: no reinstalling brings it back.
    host.ShowMessage({"No existe la tabla de niveles: " + files::PathText(*options.nivelex)});
    return RunOutcome::kStopped;
  }
  if (!nivelex) {
    host.ShowMessage({kNivelexNoEncontrado});
    return RunOutcome::kStopped;
  }

  const ExchangeDocument document = ExchangeDocument::Load(exchange_file);
  RequirePlatformExport(document, exchange_file);
  SectionFieldLists read;
  const std::vector<Warning> reading_notes = CheckFieldNames(document, exchange_file, read);

  ImportReport report;
  report.working_directory = context.working_directory;
  report.checked = options.check;
  {
    BusyScope busy(host);
    if (options.check) {
      // Nothing is written anywhere: the tables go to a temporary folder and stay there.
      const workdir::Look look(context.working_directory);
      const workdir::TemporaryFolder staging;
      report.warnings.insert(report.warnings.end(), reading_notes.begin(), reading_notes.end());
      auto replaced = CodesToKeep(context.working_directory, options, report.warnings);
      Convert(document, std::move(read), replaced ? &*replaced : nullptr, staging.path(),
              *nivelex, exchange_file, host, report);
      CompareWithWorkingTables(context.working_directory, staging.path(), report);
      if (replaced) WarnLessonsOfRemovedKeys(*replaced, report);
    } else {
      const workdir::Hold hold(context.working_directory);
      if (auto warning = hold.RecoveryWarning(workdir::Direction::kImport)) {
        AddNotes(report.warnings, {*warning});
      }
      report.warnings.insert(report.warnings.end(), reading_notes.begin(), reading_notes.end());
      auto replaced = CodesToKeep(context.working_directory, options, report.warnings);
      const workdir::StagingFolder staging(hold);
      Convert(document, std::move(read), replaced ? &*replaced : nullptr, staging.path(),
              *nivelex, exchange_file, host, report);
      CompareWithWorkingTables(context.working_directory, staging.path(), report);
      if (replaced) WarnLessonsOfRemovedKeys(*replaced, report);
      report.backup = workdir::ReplaceTables(hold, staging, workdir::WorkingTableSet(),
                                             options.backups, workdir::ImportedFrom(exchange_file));
    }
  }

  if (options.check) {
    host.ShowMessage({kComprobacionFinalizada, report.Summary(), report.Text()});
    if (report_out != nullptr) *report_out = std::move(report);
    return RunOutcome::kCompleted;
  }
  host.ShowMessage({kProcesoFinalizado, report.Summary(), report.Text()});
  if (report_out != nullptr) *report_out = std::move(report);
  return RunOutcome::kCompleted;
}

}  // namespace tha
