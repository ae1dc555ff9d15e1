// SOLUC grouped by teacher once: each teacher code's lessons with a day, in record order, as the
// filter "PROF= 'code'" would show them, each with its ASIGT row already looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dbase/dbase.h"
#include "export/assignment_index.h"
#include "export/lesson_problems.h"
#include "export/teacher_groups.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"

namespace tha {

// Where SOLUC keeps the fields a lesson is read from.
struct SolucFields {
  explicit SolucFields(const dbase::Table& soluc);
  std::size_t prof, dia, hora, asig, codgrupo, tarea, aula;
};

// A lesson as grouping found it: its place in SOLUC, to read the row again when it is written;
// its slot number, converted while grouping as a walk of the rows would; and where its ASIGT row
// is in the index, AssignmentIndex::kNone when it has none.
struct LessonRef {
  std::uint32_t position = 0;
  std::int32_t hora = 0;
  std::uint32_t assignment = AssignmentIndex::kNone;
};

// The lessons of every code of PROFT. Rows of codes that no teacher has, and lessons without a
// day, are only counted in `problems`. Teachers who share a code share its first teacher's
// lessons, as the filter would show them.
//
// Layout: every lesson is stored once, in one list of its exact size, the lessons of a code
// together, instead of in thousands of lists that grow and move as they fill. Two walks of SOLUC
// make it: the first finds each row's code and counts each code's lessons, the counts become
// where each code's lessons start, and the second walk puts each lesson in its place. The many
// look-ups in ASIGT are made in the second walk's tight loop, where they do not wait on one
// another.
class LessonsByTeacher {
 public:
  LessonsByTeacher(dbase::Table& soluc, const SolucFields& field, const TeacherGroups& teachers,
                   const AssignmentIndex& assignments, LessonProblems& problems);

  // The lessons of a teacher code of PROFT.
  std::span<const LessonRef> Of(std::string_view code) const {
    const std::uint32_t group = *groups_.Find(code);
    return std::span<const LessonRef>(lessons_).subspan(starts_[group],
                                                        starts_[group + 1] - starts_[group]);
  }

 private:
  static constexpr std::uint32_t kNotWritten = 0xFFFFFFFFu;

  // The first walk: each row's group, or kNotWritten; the groups' lesson counts in `starts_`.
  std::vector<std::uint32_t> CountLessons(dbase::Table& soluc, const SolucFields& field,
                                          LessonProblems& problems);
  void PlaceLessons(dbase::Table& soluc, const SolucFields& field,
                    const std::vector<std::uint32_t>& row_groups,
                    const AssignmentIndex& assignments);

  // A teacher code's group, in the order codes are first met in PROFT.
  TextKeyedList<std::uint32_t, HashText> groups_;
  std::vector<std::size_t> starts_;  // group g's lessons are lessons_[starts_[g], starts_[g + 1])
  std::vector<LessonRef> lessons_;
};

}  // namespace tha
