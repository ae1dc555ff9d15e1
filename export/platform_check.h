// The written timetable checked against the platform's own file: the teachers, subjects, units,
// rooms, slots and activities it names that the platform will not find, each counted under the
// key it lacks, with the lessons that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/platform_keys.h"
#include "run/report_text.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"

namespace tha {

// Where a lesson stands, as the school finds it in the timetable product: its teacher's code and
// SOLUC's day and slot.
struct LessonPlace {
  std::string_view teacher;
  std::string_view dia;
  std::int32_t hora = 0;
};

class PlatformCheck {
 public:
  // A key the file lacks, as a number a caller keeps beside what wrote the key, so that a lesson
  // costs no look-up; kNone for a key the file has (or an empty key, or one of a section the
  // file lacks). The same key always gives the same number.
  using Finding = std::uint32_t;
  static constexpr Finding kNone = 0;

  explicit PlatformCheck(const PlatformKeys& keys) : keys_(keys) {}

  Finding Key(PlatformKeys::Key key, std::string_view value);
  Finding Subject(std::string_view ofertamatrig, std::string_view materiaomg);
  Finding UnitInCourse(std::string_view unidad, std::string_view ofertamatrig);

  // A lesson that wrote the key of `finding` (nothing for kNone).
  void Count(Finding finding, const LessonPlace& lesson) {
    if (finding != kNone) CountLesson(finding, lesson);
  }

  // A teacher group as written: its X_EMPLEADO, its codes ("GLA, GLA2"), the name and the number
  // of lessons. Texts are Windows-1252.
  void Teacher(std::string_view x_empleado, std::string_view codes, std::string_view nombre,
               std::size_t lessons);

  // One warning per key the file lacks that some lesson or teacher wrote, the most consequential
  // kind first, each kind in the order the keys were first written; then the notes on what was
  // not checked.
  void Report(std::vector<Warning>& warnings) const;

 private:
  enum class Kind : char { kSubject, kUnitInCourse, kKey };
  struct Missing {
    Kind kind;
    std::string key;      // UTF-8, as the report names it: "X_DEPENDENCIA 'LAB'"
    std::string section;  // "DEPENDENCIAS"
    std::size_t lessons = 0;
    std::vector<std::string> first_lessons;  // UTF-8: "GLA, día 1, hora 2"
    std::size_t order = 0;  // when its first lesson was counted, among all
  };
  struct UnknownTeacher {
    std::string text;
    std::string example;
  };

  Finding Find(Kind kind, std::string_view section, std::string key);
  void CountLesson(Finding finding, const LessonPlace& lesson);

  const PlatformKeys& keys_;
  // ASIGT lists a subject of a course for each of the course's units in turn: the subject asked
  // last is answered again without a look-up.
  struct {
    bool asked = false;
    std::string ofertamatrig;
    std::string materiaomg;
    Finding finding = kNone;
  } last_subject_;
  // Found with the table rows, before any lesson is written: the report orders them by their
  // first lesson.
  std::vector<Missing> missing_;               // finding f is missing_[f - 1]
  TextKeyedList<Finding, HashText> findings_;  // by kind and key
  std::size_t counted_ = 0;                    // keys with a lesson so far
  std::vector<UnknownTeacher> unknown_teachers_;
};

}  // namespace tha
