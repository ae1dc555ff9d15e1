#include "export/transformar_horarios.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "export/activity_markup.h"
#include "export/lesson_lookups.h"
#include "export/lesson_problems.h"
#include "export/lessons_by_teacher.h"
#include "export/platform_check.h"
#include "text/ascii.h"

namespace tha {

namespace {

// Fails with the table's own missing-field text before anything is read.
void RequireFields(const dbase::Table& table, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) table.FieldIndex(name);
}

using Key = PlatformKeys::Key;

// A lesson's texts as views into SOLUC's row.
struct Lesson {
  std::string_view prof;
  std::string_view dia;  // as text: it begins the day-and-slot key
  std::int32_t hora = 0;
  std::string_view asig;
  std::string_view codgrupo;
  std::string_view tarea;
  std::string_view aula;
  std::uint32_t assignment = AssignmentIndex::kNone;  // its ASIGT row's place in the index
};

// What one run's lessons are written with.
struct LessonWriting {
  MarkupWriter& out;
  LessonLookups& lookups;
  const ActivityMarkup& markup;
  LessonProblems& problems;
  PlatformCheck& check;
  std::string key;  // a lesson's day-and-slot key, kept so that a lesson builds no new string
};

// The lesson's activity group "ACTIVIDAD_k". Each key the platform's file lacks is counted with
// the lesson; most were found with the row that gives them.
void WriteActivity(LessonWriting& w, std::size_t k, const Lesson& lesson) {
  const LessonPlace place{lesson.prof, lesson.dia, lesson.hora};

  std::string_view tarea = lesson.tarea;
  const Activity* activity = nullptr;
  if (IsBlank(tarea)) {
    activity = w.lookups.codtareas.Find(lesson.asig);
    if (activity != nullptr) {
      tarea = activity->codtarea;
      w.check.Count(activity->actividad, place);
    }
  } else {
    w.check.Count(w.check.Key(Key::kActividad, tarea), place);
  }
  // A duty (guard, meeting: an activity key and no unit) has no unit or assignment to miss; nor
  // has an activity with a unit (a tutoring hour), which no ASIGT row names by design.
  const bool duty = IsBlank(lesson.codgrupo) && !IsBlank(tarea);
  if (lesson.assignment == AssignmentIndex::kNone && !duty) {
    if (activity == nullptr) activity = w.lookups.codtareas.Find(lesson.asig);
    if (activity == nullptr || !activity->estarea) {
      w.problems.assignments.Add(std::string(lesson.asig) + "/" + std::string(lesson.codgrupo));
    }
  }

  ActivityParts parts{&w.markup.no_slot_day, {},   &w.markup.no_unit,
                      w.markup.no_assignment, &w.markup.no_slot_minutes, {}};
  char digits[24];
  w.key.assign(lesson.dia);
  w.key.append(digits, std::to_chars(digits, digits + sizeof digits, lesson.hora).ptr);
  if (Slot* slot = w.lookups.tramos.Find(w.key)) {
    slot->MakeMarkup(w.out, w.key);
    parts.day = &slot->day_markup;
    parts.minutes = &slot->minutes_markup;
    w.check.Count(slot->tramo, place);
  } else {
    w.problems.slots.Add(w.key);
  }

  // The room goes back under the platform's code where the import kept one beside the short code.
  if (!IsBlank(lesson.aula)) {
    if (const Room* room = w.lookups.dependencias.Find(lesson.aula)) {
      parts.room = IsBlank(room->depcentro) ? lesson.aula : std::string_view(room->depcentro);
      w.check.Count(room->dependencia, place);
    } else {
      parts.room = lesson.aula;
      w.check.Count(w.check.Key(Key::kDependencia, parts.room), place);
    }
  }

  const Unit* unit = w.lookups.unidades.Find(lesson.codgrupo);
  if (unit != nullptr) {
    parts.unit = &unit->unit_markup;
    w.check.Count(unit->unidad, place);
  } else if (!duty) {
    w.problems.units.Add(std::string(lesson.codgrupo));
  }

  // The subject and course keys: the lesson's ASIGT row, looked up when SOLUC was grouped. A
  // lesson of a unit that no ASIGT row names (a tutoring hour: an activity and a unit, no
  // subject) still belongs to the unit's course.
  if (lesson.assignment != AssignmentIndex::kNone) {
    parts.assignment = w.lookups.asignaciones.MarkupAt(lesson.assignment);
    if (const AssignmentFindings* findings = w.lookups.FindingsOf(lesson.assignment)) {
      w.check.Count(findings->subject, place);
      w.check.Count(findings->unit_in_course, place);
    }
  } else if (unit != nullptr && !unit->course_markup.empty() && !IsBlank(lesson.codgrupo)) {
    parts.assignment = unit->course_markup;
    w.check.Count(unit->in_course, place);
  }

  // The activity every lesson of a subject gets: the platform's own, no key of the school's.
  parts.actividad = IsBlank(tarea) ? std::string_view("1") : tarea;
  w.markup.Write(w.out, k, parts);
}

// A HORARIO_REGULAR_PROFESOR group per teacher of PROFT, where her first row stands, each with
// the lessons of each of her codes in turn.
void WriteTeacherTimetables(LessonWriting& w, const TeacherGroups& teachers,
                            const LessonsByTeacher& lessons, dbase::Table& soluc,
                            const SolucFields& field, ExportReport& report) {
  const dbase::Row row(soluc);
  std::size_t n = 1;
  for (const TeacherGroups::Group& teacher : teachers.Groups()) {
    std::size_t registros = 0;
    for (const std::string& code : teacher.codes) registros += lessons.Of(code).size();
    w.out.Open("grupo_datos");
    w.out.Attribute("seq", "HORARIO_REGULAR_PROFESOR_" + std::to_string(n++));
    w.out.Attribute("registros", std::to_string(registros));
    w.out.TextElement(kXEmpleado, teacher.x_empleado);
    w.out.TextElement(kFTomapos, teacher.f_tomapos);
    std::size_t k = 1;
    for (const std::string& code : teacher.codes) {
      for (const LessonRef& ref : lessons.Of(code)) {
        soluc.MoveTo(ref.position);
        WriteActivity(w, k++,
                      {code, row.Text(field.dia), ref.hora, row.Text(field.asig),
                       row.Text(field.codgrupo), row.Text(field.tarea), row.Text(field.aula),
                       ref.assignment});
      }
    }
    w.out.Close();
    std::string codes;
    for (const std::string& code : teacher.codes) codes += (codes.empty() ? "" : ", ") + code;
    if (registros == 0) w.problems.idle_teachers.Add(codes);
    w.check.Teacher(teacher.x_empleado, codes, teacher.nombre, registros);
    report.activities += registros;
  }
  report.teachers = teachers.Groups().size();
}

}  // namespace

std::string ClockToMinutes(std::string_view clock) {
  std::string text(clock);
  if (text.size() < 5) text.insert(0, "0");
  const std::int64_t hours = dbase::ParseWholeNumber(text.substr(0, 2));
  const std::int64_t minutes =
      dbase::ParseWholeNumber(text.substr(text.size() - std::min<std::size_t>(2, text.size())));
  return std::to_string(hours * 60 + minutes);
}

void TransformarHorarios(HorariosTables& tables, const TeacherGroups& teachers,
                         const PlatformKeys& platform_keys, MarkupWriter& horarios_regulares,
                         const std::string& fecha_inicio, const std::string& fecha_fin,
                         ExportReport& report) {
  RequireFields(tables.soluc, {"PROF", "DIA", "HORA", "ASIG", "CODGRUPO", "TAREA", "AULA"});
  RequireFields(tables.asig, {"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"});
  RequireFields(tables.nomasg, {"COD", "CODTAREA"});
  RequireFields(tables.tramos, {"DIHO", "DIA", "CODDIHO", "HORADESDE", "HORAHASTA"});
  RequireFields(tables.grupos, {"ABREV", "CLAVE"});

  PlatformCheck check(platform_keys);
  LessonLookups lookups = LessonLookups::Read(tables, horarios_regulares, check);
  const SolucFields fields(tables.soluc);
  LessonProblems problems;
  const LessonsByTeacher lessons(tables.soluc, fields, teachers, lookups.asignaciones, problems);
  const ActivityMarkup markup(horarios_regulares, fecha_inicio, fecha_fin);
  LessonWriting writing{horarios_regulares, lookups, markup, problems, check, {}};
  WriteTeacherTimetables(writing, teachers, lessons, tables.soluc, fields, report);
  teachers.Report(report.warnings);
  problems.Report(report.warnings);
  check.Report(report.warnings);
}

}  // namespace tha
