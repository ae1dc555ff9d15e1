// Small pieces of the texts a run reports to a person, and its warnings grouped by kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tha {

// A Windows-1252 value between apostrophes, as UTF-8 for a report: 'Música'.
std::string Quoted(std::string_view cp1252);
void AppendQuoted(std::string& out, std::string_view cp1252);

// "1 fila", "3 filas", "0 avisos": a count with its noun.
std::string CountText(std::size_t count, std::string_view singular, std::string_view plural);

// What a warning is about, in the order a report's summary lists the kinds: first what changes
// what the timetable product or the platform will receive, then the keys cut to their field's
// width, then notes.
enum class WarningKind {
  kStaleSolution,                // SOLUC older than the last import
  kLessonsNotExported,           // lessons the platform will not get
  kTeachersUnknownToPlatform,    // teachers whose X_EMPLEADO the platform's file lacks
  kSubjectsNotOffered,           // lessons of a subject their course does not offer there
  kUnitsNotInCourse,             // lessons of a unit that is not of their course there
  kKeysUnknownToPlatform,        // rooms, units, slots, activities the platform's file lacks
  kTeachersUnderSeveralCodes,    // one teacher in several PROFT rows, written once
  kLessonsIncomplete,            // lessons written without a slot, unit or assignment
  kSubjectsWithoutCode,          // subjects without ASIGT rows: no code in ASIGNOMT
  kSubjectsOfCoursesWithoutUnits,  // subjects without ASIGT rows: their course has no unit
  kRecordsDiffering,             // records with one key and other values, all read
  kCoursesMissingFromLevels,     // courses without a NIVELEX row
  kCodesChanged,                 // codes that would have repeated another row's
  kRecordsRepeated,              // records the file holds twice, read once
  kRowsIncomplete,               // rows written without a value the product needs
  kTeachersWithoutLessons,
  kTextsCut,                     // keys cut to their field's width
  kNotes,                        // an interrupted run finished, fields read by name
  kExampleLevelTable,            // NIVELEX.DBF is the example table
};

struct Warning {
  WarningKind kind = WarningKind::kNotes;
  std::string text;  // UTF-8, the whole line, as the full list shows it
  // What it is about, briefly (UTF-8), for the one line that counts several warnings of its kind;
  // empty when the warning is always shown on its own.
  std::string example;
  // The line as the summary shows it on its own, when shorter than `text`; empty: `text`.
  std::string brief;
};

// The summary's lines: one per kind, most important first. A kind with several warnings that have
// examples gets one line with their count and at most three examples; any other warning stands on
// its own line. Kinds listed in `left_out` are not shown.
std::vector<std::string> GroupedWarnings(const std::vector<Warning>& warnings,
                                         const std::vector<WarningKind>& left_out = {});

// "Avisos (N):" and every warning on a line of its own, in the order they arose; "Sin avisos."
std::string FullWarningList(const std::vector<Warning>& warnings);

// At most `shown` of a list of values, joined by `separator`, with " y N más" for the rest.
std::string FirstValues(const std::vector<std::string>& values, std::size_t shown,
                        std::string_view separator);
// The same for a list of `count` values of which `first` holds at least the first `shown`.
std::string FirstValues(const std::vector<std::string>& first, std::size_t count,
                        std::size_t shown, std::string_view separator);

}  // namespace tha
