/*
 * Turns each tally of lesson problems into at most one warning. A LessonProblem builds one line of
 * count, noun and phrase and ends it twice, with every distinct value for the full text and with
 * the first three for the summary. LessonProblems does this for its six tallies, and the order of
 * its calls is the order in which the warnings are appended.
 */
#include "export/lesson_problems.h"

#include "text/text_encoding.h"

namespace tha {

void LessonProblem::Report(WarningKind kind, std::string_view singular, std::string_view plural,
                           std::string_view what, std::vector<Warning>& warnings) const {
  constexpr std::size_t kValuesInSummary = 3;
  if (count_ == 0) return;
  const std::string line = std::to_string(count_) + " " +
                           std::string(count_ == 1 ? singular : plural) + " " +
                           std::string(what) + ": ";
  std::vector<std::string> quoted;
  quoted.reserve(values_.size());
  for (const std::string& value : values_) quoted.push_back("\"" + Cp1252ToUtf8(value) + "\"");
  // The count is of occurrences and the list is of distinct values, so they can differ: 5 lessons
  // over the values 23, 58, 61 and 70 give "5 clases", four values in the text and three in the
  // summary.
  warnings.push_back({kind, line + FirstValues(quoted, quoted.size(), ", "), {},
                      line + FirstValues(quoted, kValuesInSummary, ", ")});
}

void LessonProblems::Report(std::vector<Warning>& warnings) const {
  unplaced.Report(WarningKind::kLessonsNotExported, "clase", "clases",
                  "sin día en SOLUC no se exportan (Horadex no las colocó); profesores", warnings);
  slots.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
               "con un día y hora que no están en DIASHORAST", warnings);
  units.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
               "con una unidad que no está en GRUPOST", warnings);
  assignments.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
                     "sin asignación en ASIGT para su materia y unidad", warnings);
  idle_teachers.Report(WarningKind::kTeachersWithoutLessons, "profesor", "profesores",
                       "sin clases con día en SOLUC", warnings);
  unknown_teachers.Report(WarningKind::kLessonsNotExported, "fila de SOLUC", "filas de SOLUC",
                          "con un profesor que no está en PROFT (no se exportan)", warnings);
}

}  // namespace tha
