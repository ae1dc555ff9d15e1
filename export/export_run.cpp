#include "export/export_run.h"

#include <array>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "export/document_frame.h"
#include "export/platform_keys.h"
#include "export/teacher_groups.h"
#include "export/transformar_horarios.h"
#include "dbase/dbase.h"
#include "exchange/document_stream.h"
#include "exchange/exchange_document.h"
#include "storage/file_system.h"
#include "workdir/working_directory.h"
#include "text/text_encoding.h"
#include "run/working_tables.h"
#include "run/report_text.h"
#include "run/run_opening.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPeriodosNoEncontrado =
    "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de AULEXA.";
constexpr const char* kProcesoFinalizado = "Proceso finalizado";

dbase::Table ComponentTable(const fs::path& directory, const tables::WorkingTable& table) {
  return dbase::Table(directory, std::string(table.file), std::string(table.component));
}

// The main window's eight components in the order the run opens and closes them. Whatever ends
// the run, destruction releases every table that was opened.
struct ExportTables {
  explicit ExportTables(const fs::path& directory)
      : soluc(ComponentTable(directory, tables::kSoluc)),
        grupos(ComponentTable(directory, tables::kGrupost)),
        cursos(ComponentTable(directory, tables::kCursost)),
        profesor(ComponentTable(directory, tables::kProft)),
        aulas(ComponentTable(directory, tables::kAulat)),
        nomasg(ComponentTable(directory, tables::kAsignomt)),
        tramos(ComponentTable(directory, tables::kDiashorast)),
        asig(ComponentTable(directory, tables::kAsigt)) {}

  void OpenAll() {
    for (dbase::Table* table : InOrder()) table->Open(dbase::OpenMode::kExclusive);
  }
  void CloseAll() {
    for (dbase::Table* table : InOrder()) table->Close();
  }

  dbase::Table soluc, grupos, cursos, profesor, aulas, nomasg, tramos, asig;

 private:
  std::array<dbase::Table*, 8> InOrder() {
    return {&soluc, &grupos, &cursos, &profesor, &aulas, &nomasg, &tramos, &asig};
  }
};

struct PeriodDates {
  std::string inicio;
  std::string fin;
};

// The first PERIODOS row's dates, both empty when the table has no rows.
PeriodDates ReadPeriodDates(const fs::path& directory) {
  dbase::Table periodos(directory, std::string(tables::kPeriodos.file));
  periodos.Open(dbase::OpenMode::kShared);
  PeriodDates dates;
  for (const dbase::Row& first : periodos.Rows()) {
    dates.inicio = first.Text(periodos.FieldIndex("FECINI"));
    dates.fin = first.Text(periodos.FieldIndex("FECFIN"));
    break;
  }
  return dates;
}

// After a new import, SOLUC's short codes may name other teachers, units or subjects than when
// the timetable was solved: its lessons would go to the wrong people without a word.
std::optional<std::string> StaleSolutionWarning(const fs::path& directory) {
  const std::optional<fs::path> soluc =
      files::FindFileIgnoringCase(directory, std::string(tables::kSoluc.file));
  if (!soluc) return std::nullopt;
  const std::optional<std::int64_t> solved = files::LastWriteStamp(*soluc);
  if (!solved) return std::nullopt;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    const std::optional<fs::path> imported =
        files::FindFileIgnoringCase(directory, std::string(table->file));
    if (!imported) continue;
    const std::optional<std::int64_t> written = files::LastWriteStamp(*imported);
    if (written && *written > *solved) {
      return "SOLUC.DBF es anterior a la última importación desde Aulexa: sus códigos pueden "
             "nombrar ahora a otros profesores, unidades o materias. Resuelva de nuevo el "
             "horario en Horadex y vuelva a exportar.";
    }
  }
  return std::nullopt;
}

void RefuseInputAsOutput(const fs::path& input, const fs::path& output) {
  std::error_code ignored;
  if (fs::equivalent(input, output, ignored)) {
    throw ExchangeError(files::PathText(output) +
                        ": la salida no puede ser el propio archivo de entrada");
  }
}

}  // namespace

fs::path DefaultOutputPath(const fs::path& input) {
  return input.parent_path() /
         files::PathFromUtf8("ResultadoHoradex" + files::PathText(input.filename()));
}

std::string ExportReport::Text(bool every_warning) const {
  // The file written and its counts are the summary's statements; the report, shown beneath it,
  // does not say them again.
  return every_warning ? FullWarningList(warnings) : std::string();
}

std::string ExportReport::Summary() const {
  const std::string first =
      solution_stale && !warnings.empty() ? warnings.front().text + "\n" : "";
  std::string summary = first + "Archivo escrito: " + files::PathText(fs::absolute(output)) + "\n" +
                        CountText(teachers, "profesor", "profesores") + ", " +
                        CountText(activities, "actividad", "actividades") + "; " +
                        CountText(warnings.size(), "aviso", "avisos") + ".";
  // The stale SOLUC already leads.
  for (const std::string& line : GroupedWarnings(warnings, {WarningKind::kStaleSolution})) {
    summary += "\n  - " + line;
  }
  return summary;
}

RunOutcome RunExport(RunContext& context, RunHost& host, ExportReport* report,
                     const ExportOptions& options) {
  const std::optional<fs::path> chosen = ChooseExistingExchangeFile(context, host);
  if (!chosen) return RunOutcome::kFileMissing;
  const fs::path& input = *chosen;

  ExportReport own_report;
  ExportReport& result = report != nullptr ? *report : own_report;
  result = ExportReport{};
  result.output = options.output.value_or(DefaultOutputPath(input));
  RefuseInputAsOutput(input, result.output);

  {
    BusyScope busy(host);
    const fs::path& directory = context.working_directory;
    const workdir::Hold hold(directory);
    if (auto warning = hold.RecoveryWarning(workdir::Direction::kExport)) {
      AddNotes(result.warnings, {*warning});
    }
    if (std::optional<std::string> stale = StaleSolutionWarning(directory)) {
      result.warnings.insert(result.warnings.begin(),
                             Warning{WarningKind::kStaleSolution, std::move(*stale), {}, {}});
      result.solution_stale = true;
    }
    // The exchange file is read before the tables, and all of it but what surrounds its root is
    // let go before they are: a large school's file and tables are never in memory together, and
    // the tables take the memory the file's tree had. Only the platform's keys stay, to check the
    // written timetable against. What is wrong with the file is still told only after what is
    // wrong with the tables.
    std::optional<ExchangeDocument> document;
    std::string academic_year;
    PlatformKeys platform_keys;
    std::exception_ptr document_error;
    try {
      document = ExchangeDocument::Load(input);
      academic_year = AcademicYear(*document, context.archivo_xml);
      platform_keys = PlatformKeys(*document);
      document->DropRoot();
    } catch (...) {
      document_error = std::current_exception();
    }

    ExportTables tables(directory);
    try {
      tables.OpenAll();
    } catch (const dbase::TableError& error) {
      if (files::FindFileIgnoringCase(directory, std::string(tables::kSoluc.file))) throw;
      throw MissingPrecondition(error.what(),
                                "Horadex escribe SOLUC.DBF al resolver el horario: resuélvalo en "
                                "Horadex antes de exportar.");
    }
    if (document_error) std::rethrow_exception(document_error);

    if (!files::FindFileIgnoringCase(directory, std::string(tables::kPeriodos.file))) {
      host.ShowMessage({kPeriodosNoEncontrado});
      return RunOutcome::kStopped;
    }
    const PeriodDates dates = ReadPeriodDates(directory);

    // The frame counts the teacher groups that follow it: a teacher under several codes is one.
    const TeacherGroups teachers(tables.profesor);
    pugi::xml_node horarios = BuildDocumentFrame(
        *document, academic_year, teachers.Groups().size(), FechaText(std::time(nullptr)));
    // A save of this output that a killed process cut short left its temporary file beside it.
    files::RemoveAbandonedTemporaries(result.output);
    // The teacher timetables go to the file as they are written: a large school's would not fit
    // in memory as a tree. The file replaces the output only at Finish.
    StreamingSave save(*document, horarios, result.output);
    HorariosTables horarios_tables{tables.soluc,  tables.grupos, tables.aulas,
                                   tables.nomasg, tables.tramos, tables.asig};
    TransformarHorarios(horarios_tables, teachers, platform_keys, save.Markup(), dates.inicio,
                        dates.fin, result);
    tables.CloseAll();
    save.Finish();
  }

  host.ShowMessage({kProcesoFinalizado, result.Summary(), result.Text()});
  return RunOutcome::kCompleted;
}

}  // namespace tha
