/*
 * Turns a run's warnings into the lines a person reads, either grouped by kind for a summary or in
 * full, one per line. GroupedWarnings walks the kinds in a fixed order, picks each kind's warnings
 * from the report and either shows them by their brief text or folds them into one counted line,
 * which FirstValues fills with examples. FullWarningList keeps the order of arrival and ignores
 * the kinds. The functions keep no state between calls, and the text is UTF-8, with Windows-1252
 * values converted when quoted.
 */
#include "run/report_text.h"

#include <array>

#include "text/text_encoding.h"

namespace tha {

namespace {

// Bounds both the examples copied and those FirstValues prints, so the two cannot drift apart.
constexpr std::size_t kExamplesShown = 3;

// GroupedWarnings shows only kinds listed here: a new WarningKind left out would vanish from the
// summary, though FullWarningList would still print it.
constexpr std::array kOrder = {
    WarningKind::kStaleSolution,     WarningKind::kLessonsNotExported,
    WarningKind::kTeachersUnknownToPlatform, WarningKind::kSubjectsNotOffered,
    WarningKind::kUnitsNotInCourse, WarningKind::kKeysUnknownToPlatform,
    WarningKind::kTeachersUnderSeveralCodes,
    WarningKind::kLessonsIncomplete, WarningKind::kSubjectsWithoutCode,
    WarningKind::kSubjectsOfCoursesWithoutUnits,
    WarningKind::kRecordsDiffering,  WarningKind::kCoursesMissingFromLevels,
    WarningKind::kCodesChanged,      WarningKind::kRecordsRepeated,
    WarningKind::kRowsIncomplete,    WarningKind::kTeachersWithoutLessons,
    WarningKind::kTextsCut,          WarningKind::kNotes,
    WarningKind::kExampleLevelTable};

// What a grouped line counts: "<count> <plural>: ...".
std::string_view GroupTitle(WarningKind kind) {
  switch (kind) {
    case WarningKind::kStaleSolution:
      return "avisos sobre SOLUC.DBF";
    case WarningKind::kLessonsNotExported:
      return "avisos de clases que no se exportan";
    case WarningKind::kTeachersUnknownToPlatform:
      return "profesores que EMPLEADOS no tiene (Aulexa no tomará sus horarios)";
    case WarningKind::kSubjectsNotOffered:
      return "materias que su curso no ofrece según MATERIAS";
    case WarningKind::kUnitsNotInCourse:
      return "unidades que no son de su curso según UNIDADES";
    case WarningKind::kKeysUnknownToPlatform:
      return "claves que el archivo de Aulexa no tiene";
    case WarningKind::kTeachersUnderSeveralCodes:
      return "profesores con varias filas en PROFT, escritos una vez";
    case WarningKind::kLessonsIncomplete:
      return "avisos de clases incompletas";
    case WarningKind::kSubjectsWithoutCode:
      return "materias sin asignaciones en ASIGT, sin código";
    case WarningKind::kSubjectsOfCoursesWithoutUnits:
      return "materias sin asignaciones en ASIGT, de un curso sin unidades";
    case WarningKind::kRecordsDiffering:
      return "claves con registros de datos distintos, leídos todos";
    case WarningKind::kCoursesMissingFromLevels:
      return "cursos sin fila en NIVELEX (NIVEL 'Niv' y ESTUD vacío)";
    case WarningKind::kCodesChanged:
      return "códigos cambiados porque repetirían otro de su tabla";
    case WarningKind::kRecordsRepeated:
      return "secciones con registros repetidos, leídos una vez";
    case WarningKind::kRowsIncomplete:
      return "filas a las que les falta un dato";
    case WarningKind::kTeachersWithoutLessons:
      return "avisos de profesores sin clases";
    case WarningKind::kTextsCut:
      return "claves cortadas a la anchura de su campo";
    case WarningKind::kNotes:
      return "notas";
    case WarningKind::kExampleLevelTable:
      return "avisos sobre la tabla de niveles";
  }
  // Reached only by a value without a case; the switch has no default, so a compiler that checks
  // enumerators can report a kind missing here.
  return "avisos";
}

// The reference points to one of the warning's own strings, so it must not outlive the warning.
const std::string& Brief(const Warning& warning) {
  return warning.brief.empty() ? warning.text : warning.brief;
}

}  // namespace

std::string Quoted(std::string_view cp1252) {
  std::string quoted;
  AppendQuoted(quoted, cp1252);
  return quoted;
}

void AppendQuoted(std::string& out, std::string_view cp1252) {
  out += '\'';
  AppendCp1252AsUtf8(out, cp1252);
  out += '\'';
}

std::string CountText(std::size_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings,
                                         const std::vector<WarningKind>& left_out) {
  std::vector<std::string> lines;
  for (const WarningKind kind : kOrder) {
    bool skipped = false;
    for (const WarningKind out : left_out) skipped = skipped || out == kind;
    if (skipped) continue;

    std::vector<const Warning*> counted;
    for (const Warning& warning : warnings) {
      if (warning.kind != kind) continue;
      if (warning.example.empty()) {
        // A warning without an example goes out at once, so it precedes its kind's counted line
        // even if it arose later.
        lines.push_back(Brief(warning));
      } else {
        counted.push_back(&warning);
      }
    }
    // A count of one would say less than the warning itself, so a lone one appears as its own
    // line.
    if (counted.size() == 1) lines.push_back(Brief(*counted.front()));
    if (counted.size() < 2) continue;
    // Only the examples shown: a school may have thousands of warnings of a kind.
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < counted.size() && i < kExamplesShown; ++i) {
      examples.push_back(counted[i]->example);
    }
    // Seven cut keys with examples A to G give "7 claves cortadas a la anchura de su campo: A; B;
    // C y 4 más."
    std::string line = std::to_string(counted.size()) + " " + std::string(GroupTitle(kind)) +
                       ": " + FirstValues(examples, counted.size(), kExamplesShown, "; ");
    lines.push_back(line + ".");
  }
  return lines;
}

std::string FullWarningList(const std::vector<Warning>& warnings) {
  if (warnings.empty()) return "Sin avisos.\n";
  std::string text = "Avisos (" + std::to_string(warnings.size()) + "):\n";
  std::size_t size = text.size();
  // The 5 is the four characters of "  - " and the line break, so the reserve covers the whole
  // text and appending never reallocates.
  for (const Warning& warning : warnings) size += warning.text.size() + 5;
  text.reserve(size);
  for (const Warning& warning : warnings) text.append("  - ").append(warning.text).append("\n");
  return text;
}

std::string FirstValues(const std::vector<std::string>& values, std::size_t shown,
                        std::string_view separator) {
  return FirstValues(values, values.size(), shown, separator);
}

std::string FirstValues(const std::vector<std::string>& first, std::size_t count,
                        std::size_t shown, std::string_view separator) {
  std::string text;
  // `first` may hold fewer than `count` values: with count 7 and shown 3 it needs three, and the
  // rest are only counted.
  for (std::size_t i = 0; i < count && i < shown; ++i) {
    if (i > 0) text += separator;
    text += first[i];
  }
  if (count > shown) text += " y " + std::to_string(count - shown) + " más";
  return text;
}

}  // namespace tha
