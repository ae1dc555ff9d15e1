/*
 * Gives each distinct key that the platform's file lacks a number, counts the lessons written with
 * it and turns the counts into warnings. Key, Subject and UnitInCourse ask PlatformKeys and
 * register a lack through Find; callers later hand the number back with each lesson, and
 * CountLesson records it. Report has to come after that counting, since it leaves out a key
 * without lessons. Teachers take a separate path: Teacher builds its finished texts at once, with
 * no number.
 */
#include "export/platform_check.h"

#include <algorithm>
#include <utility>

namespace tha {

namespace {

// Lessons named in a warning; its count says how many there are in all.
constexpr std::size_t kLessonsNamed = 3;

// The value is trimmed here because this text is also part of the look-up key in Find: the same
// value with different blanks around it then gives one finding.
std::string Field(std::string_view name, std::string_view cp1252) {
  return std::string(name) + " " + Quoted(TrimControl(cp1252));
}

}  // namespace

PlatformCheck::Finding PlatformCheck::Key(PlatformKeys::Key key, std::string_view value) {
  if (!keys_.Lacks(key, value)) return kNone;
  return Find(Kind::kKey, PlatformKeys::SectionName(key),
              Field(PlatformKeys::FieldName(key), value));
}

PlatformCheck::Finding PlatformCheck::Subject(std::string_view ofertamatrig,
                                              std::string_view materiaomg) {
  if (last_subject_.asked && ofertamatrig == last_subject_.ofertamatrig &&
      materiaomg == last_subject_.materiaomg) {
    return last_subject_.finding;
  }
  last_subject_.asked = true;
  last_subject_.ofertamatrig.assign(ofertamatrig);
  last_subject_.materiaomg.assign(materiaomg);
  // kNone is remembered too, so a subject the file does have is not looked up again for the next
  // unit either.
  last_subject_.finding =
      keys_.LacksSubject(ofertamatrig, materiaomg)
          ? Find(Kind::kSubject, "MATERIAS",
                 Field("X_OFERTAMATRIG", ofertamatrig) + " con " +
                     Field("X_MATERIAOMG", materiaomg))
          : kNone;
  return last_subject_.finding;
}

PlatformCheck::Finding PlatformCheck::UnitInCourse(std::string_view unidad,
                                                   std::string_view ofertamatrig) {
  if (!keys_.LacksUnitInCourse(unidad, ofertamatrig)) return kNone;
  return Find(Kind::kUnitInCourse, "UNIDADES",
              Field("X_UNIDAD", unidad) + " con " + Field("X_OFERTAMATRIG", ofertamatrig));
}

PlatformCheck::Finding PlatformCheck::Find(Kind kind, std::string_view section, std::string key) {
  // The kind keeps a unit missing altogether apart from a unit missing in a course, and the NUL
  // stops the section's name from running into the key.
  const std::string lookup = static_cast<char>(kind) + std::string(section) + '\0' + key;
  // The number offered is one past the current size, so the first finding is 1 and 0 stays free
  // for kNone. A known key ignores the offer and returns its old number.
  const auto [finding, added] =
      findings_.TryEmplace(lookup, static_cast<Finding>(missing_.size() + 1));
  if (added) missing_.push_back({kind, std::move(key), std::string(section), 0, {}, 0});
  return *finding;
}

void PlatformCheck::CountLesson(Finding finding, const LessonPlace& lesson) {
  // A finding of 0 would wrap to a huge index here; Count filters out kNone before calling.
  Missing& missing = missing_[finding - 1];
  // Only a key's first lesson takes an order number. If the tables registered A before B but the
  // first lesson writes B, B gets 0 and A gets 1.
  if (missing.lessons++ == 0) missing.order = counted_++;
  if (missing.first_lessons.size() < kLessonsNamed) {
    missing.first_lessons.push_back(Cp1252ToUtf8(TrimControl(lesson.teacher)) + ", día " +
                                    Cp1252ToUtf8(TrimControl(lesson.dia)) + ", hora " +
                                    std::to_string(lesson.hora));
  }
}

void PlatformCheck::Teacher(std::string_view x_empleado, std::string_view codes,
                            std::string_view nombre, std::size_t lessons) {
  // Nothing merges repeated calls: each call for an unknown teacher adds its own warning.
  if (!keys_.Lacks(PlatformKeys::Key::kEmpleado, x_empleado)) return;
  std::string who = Cp1252ToUtf8(codes);
  if (!TrimControl(nombre).empty()) who += " (" + Cp1252ToUtf8(TrimControl(nombre)) + ")";
  const std::string count = CountText(lessons, "clase", "clases");
  unknown_teachers_.push_back(
      {"EMPLEADOS del archivo de Aulexa no tiene " + Field("X_EMPLEADO", x_empleado) +
           ": Aulexa no tomará el horario de " + who + ", " + count + ".",
       Field("X_EMPLEADO", x_empleado) + ", " + who + ", " + count});
}

void PlatformCheck::Report(std::vector<Warning>& warnings) const {
  for (const UnknownTeacher& teacher : unknown_teachers_) {
    warnings.push_back(
        {WarningKind::kTeachersUnknownToPlatform, teacher.text, teacher.example, {}});
  }
  // Report writes only the kinds listed here, in this order, so a new Kind needs a row of its own
  // to appear.
  const struct {
    Kind kind;
    WarningKind warning;
    std::string_view why;
  } kinds[] = {
      {Kind::kSubject, WarningKind::kSubjectsNotOffered, " (el curso no ofrece esa materia)"},
      {Kind::kUnitInCourse, WarningKind::kUnitsNotInCourse, " (la unidad no es de ese curso)"},
      {Kind::kKey, WarningKind::kKeysUnknownToPlatform, ""},
  };
  // A key of table rows that no lesson used is no finding.
  std::vector<const Missing*> written;
  for (const Missing& missing : missing_) {
    if (missing.lessons > 0) written.push_back(&missing);
  }
  // Each counted key has its own order number, so there are no ties for the sort to shuffle.
  // Sorting pointers leaves missing_ itself in place.
  std::sort(written.begin(), written.end(),
            [](const Missing* a, const Missing* b) { return a->order < b->order; });
  for (const auto& [kind, warning, why] : kinds) {
    for (const Missing* found : written) {
      const Missing& missing = *found;
      if (missing.kind != kind) continue;
      const std::string more =
          missing.lessons > 1 ? " y " + CountText(missing.lessons - 1, "clase", "clases") + " más"
                              : "";
      // first_lessons stops at three, so the total is passed separately. front() is valid because
      // a key with a lesson count also stored its first lesson.
      warnings.push_back(
          {warning,
           missing.section + " del archivo de Aulexa no tiene " + missing.key + std::string(why) +
               ": " + CountText(missing.lessons, "clase", "clases") + " (" +
               FirstValues(missing.first_lessons, missing.lessons, kLessonsNamed, "; ") + ").",
           missing.key + " (" + missing.first_lessons.front() + more + ")",
           {}});
    }
  }
  for (const std::string& note : keys_.Notes()) {
    warnings.push_back({WarningKind::kNotes, note, {}, {}});
  }
}

}  // namespace tha
