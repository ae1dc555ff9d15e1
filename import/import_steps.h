// The seven steps of the import, in the order the run calls them. Each reads the current document
// and writes its tables into `ImportContext::tables_directory` (the run's staging folder).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/exchange_document.h"
#include "exchange/sections.h"
#include "run/run_host.h"
#include "text/text_encoding.h"
#include "containers/text_list.h"
#include "import/import_run.h"
#include "import/kept_codes.h"
#include "import/warning_list.h"

namespace tha {

// The subject names of MATERIAS, each once, and which of them each record has.
struct SubjectNames {
  TextList names;                      // in document order, a name equal to an earlier one left out
  std::vector<std::size_t> of_record;  // for each record of MATERIAS, its name's place in `names`
};

// The records of the sections the steps read, their fields arranged and each record once, by
// section: read once per run, when their field names are checked before the steps.
using SectionFieldLists = std::map<const Section*, std::vector<NodeList>>;

struct ImportContext {
  ImportContext(const ExchangeDocument& document, std::filesystem::path tables_directory,
                std::filesystem::path nivelex, std::filesystem::path exchange_file, RunHost& host,
                ImportReport& report)
      : document(document),
        tables_directory(std::move(tables_directory)),
        nivelex(std::move(nivelex)),
        exchange_file(std::move(exchange_file)),
        host(host),
        report(report),
        warnings_(report.warnings) {}

  const ExchangeDocument& document;
  std::filesystem::path tables_directory;  // where the steps create their tables
  std::filesystem::path nivelex;           // the level table file
  std::filesystem::path exchange_file;     // the file `document` was loaded from
  RunHost& host;
  ImportReport& report;

  // The subject step's lists, for one run: codes issued (as UniqueAbbreviation returned them) and
  // names seen (upper-cased a to z only).
  std::vector<std::string> codigos_usados;
  TextList nombres_vistos;

  // The records of each section read so far (SectionFields), and DistinctSubjectNames.
  SectionFieldLists section_fields;
  std::optional<SubjectNames> subject_names;
  // The name of each course key, from its first record; made when a warning first names a course.
  std::optional<std::unordered_map<std::string, std::string, HashText, std::equal_to<>>>
      course_names;

  // The codes of the tables the run replaces, which every key keeps; none on a first import or
  // when fresh codes are asked for.
  ReplacedCodes* replaced = nullptr;

  // The chosen school-day template's code (`SelectedJornada`), Windows-1252.
  std::string selected_jornada;

  // `example` names what the warning is about, briefly, for the summary's line of its kind.
  void Warn(WarningKind kind, std::string utf8_line, std::string example = {}) {
    warnings_.Add(kind, std::move(utf8_line), std::move(example));
  }

  // Warns unless the same line was warned before; the example is made only for a new line.
  template <typename MakeExample>
  void WarnIfNew(WarningKind kind, std::string utf8_line, const MakeExample& make_example) {
    warnings_.AddIfNew(kind, std::move(utf8_line), make_example);
  }

 private:
  WarningList warnings_;
};

void TransformarMaterias(ImportContext& context);
void TransformarActividades(ImportContext& context);
void TransformarEmpleados(ImportContext& context);
void TransformarDependencias(ImportContext& context);
void TransformarCursosUnidades(ImportContext& context);
void TransformarAsignaciones(ImportContext& context);
void TransformarJornadas(ImportContext& context);

// Clock text of a minute of the day: 485 -> "08:05", 1500 -> "25:00".
std::string MinutesToClock(int minutes);

}  // namespace tha
