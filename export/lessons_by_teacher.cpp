/*
 * Groups SOLUC's lessons by teacher code with a counting sort. The constructor numbers the codes,
 * CountLessons tallies each group in starts_, and PlaceLessons turns the tallies into offsets and
 * fills lessons_. The calls need this order, and both walks must meet the same rows in the same
 * order, because row_groups ties them together by row number alone.
 */
#include "export/lessons_by_teacher.h"

#include <string>
#include <utility>

#include "storage/memory.h"

namespace tha {

SolucFields::SolucFields(const dbase::Table& soluc)
    : prof(soluc.FieldIndex("PROF")),
      dia(soluc.FieldIndex("DIA")),
      hora(soluc.FieldIndex("HORA")),
      asig(soluc.FieldIndex("ASIG")),
      codgrupo(soluc.FieldIndex("CODGRUPO")),
      tarea(soluc.FieldIndex("TAREA")),
      aula(soluc.FieldIndex("AULA")) {}

LessonsByTeacher::LessonsByTeacher(dbase::Table& soluc, const SolucFields& field,
                                   const TeacherGroups& teachers,
                                   const AssignmentIndex& assignments, LessonProblems& problems) {
  groups_.Reserve(teachers.Groups().size());
  for (const TeacherGroups::Group& teacher : teachers.Groups()) {
    for (const std::string& code : teacher.codes) {
      // A code met again keeps its first group and adds no counter, so a group's number is its
      // index in starts_: codes A, B, A give A 0 and B 1.
      if (groups_.TryEmplace(code, static_cast<std::uint32_t>(starts_.size())).second) {
        starts_.push_back(0);
      }
    }
  }
  const std::vector<std::uint32_t> row_groups = CountLessons(soluc, field, problems);
  PlaceLessons(soluc, field, row_groups, assignments);
}

std::vector<std::uint32_t> LessonsByTeacher::CountLessons(dbase::Table& soluc,
                                                          const SolucFields& field,
                                                          LessonProblems& problems) {
  std::vector<std::uint32_t> row_groups;
  memory::ReserveAtOnce(row_groups, soluc.RecordCount());
  for (const dbase::Row& row : soluc.Rows()) {
    const std::string_view code = row.Text(field.prof);
    const std::uint32_t* group = groups_.Find(code);
    // The code is tested before the day, so a row that fails both is counted once, as an unknown
    // teacher. Every branch pushes one entry, which keeps row_groups in step with the table.
    if (group == nullptr) {
      problems.unknown_teachers.Add(std::string(code));
      row_groups.push_back(kNotWritten);
    } else if (row.Integer(field.dia) == 0) {
      problems.unplaced.Add(std::string(code));
      row_groups.push_back(kNotWritten);
    } else {
      row_groups.push_back(*group);
      ++starts_[*group];
    }
  }
  return row_groups;
}

void LessonsByTeacher::PlaceLessons(dbase::Table& soluc, const SolucFields& field,
                                    const std::vector<std::uint32_t>& row_groups,
                                    const AssignmentIndex& assignments) {
  // The counts become where each group starts; `next` is where its next lesson goes.
  std::size_t total = 0;
  // The exchange stores the running total as the group's start and hands back its count to be
  // added: counts 2, 0, 3 become starts 0, 2, 2 with a total of 5.
  for (std::size_t& start : starts_) total += std::exchange(start, total);
  // Gives the last group an end as well, which Of reads at group + 1.
  starts_.push_back(total);
  std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
  memory::ReserveAtOnce(lessons_, total);
  lessons_.resize(total);

  // A teacher's sessions of one assignment mostly follow one another: the look-up before is
  // asked first, and the index, far apart in memory, only when the pair changes.
  struct {
    bool asked = false;
    std::string asig;
    std::string codgrupo;
    std::uint32_t assignment = AssignmentIndex::kNone;
  } last;
  std::size_t r = 0;
  for (const dbase::Row& row : soluc.Rows()) {
    const std::uint32_t group = row_groups[r++];
    if (group == kNotWritten) continue;
    const std::int32_t hora = row.Integer(field.hora);
    const std::string_view asig = row.Text(field.asig);
    const std::string_view codgrupo = row.Text(field.codgrupo);
    // Two empty texts on the first lesson would match the empty strings in `last`, so `asked`
    // forces the first look-up.
    if (!last.asked || asig != last.asig || codgrupo != last.codgrupo) {
      last.asig.assign(asig);
      last.codgrupo.assign(codgrupo);
      last.assignment = assignments.Place(asig, codgrupo);
      last.asked = true;
    }
    lessons_[next[group]++] = {static_cast<std::uint32_t>(row.Position()), hora,
                               last.assignment};
  }
}

}  // namespace tha
