#include "export/transformar_horarios.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "export/assignment_index.h"
#include "export/platform_check.h"
#include "storage/memory.h"
#include "text/ascii.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"

namespace tha {

namespace {

// Fails with the table's own missing-field text before anything is read.
void RequireFields(const dbase::Table& table, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) table.FieldIndex(name);
}

using Finding = PlatformCheck::Finding;
using Key = PlatformKeys::Key;

// A lesson with a day as grouping SOLUC found it: its place, to read the row again when it is
// written; its slot number, converted while grouping as a walk of the rows would; and where its
// ASIGT row is in the index, AssignmentIndex::kNone when it has none. The many look-ups in ASIGT
// are made in the tight loop of the grouping, where they do not wait on one another.
struct LessonRef {
  std::uint32_t position = 0;
  std::int32_t hora = 0;
  std::uint32_t assignment = AssignmentIndex::kNone;
};

// A lesson's texts as views into SOLUC's row (or into scratch strings of the caller).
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

// A DIASHORAST row, with the markup of the `dato` elements it gives, made when a lesson first
// finds the row and written as it is for every later one.
struct Slot {
  std::string dia;
  std::string coddiho;
  std::string horadesde;
  std::string horahasta;
  std::string day_markup;      // N_DIASEMANA, X_TRAMO
  std::string minutes_markup;  // N_HORINI, N_HORFIN
  Finding tramo = PlatformCheck::kNone;
};

// A GRUPOST row, as the markup it gives: X_UNIDAD, and X_OFERTAMATRIG with an empty
// X_MATERIAOMG for a lesson of the unit that no ASIGT row names (none when GRUPOST, written by
// another program, has no CLAVECURSO).
struct Unit {
  std::string clave;
  std::string clavecurso;
  std::string unit_markup;
  std::string course_markup;
  Finding unidad = PlatformCheck::kNone;     // X_UNIDAD
  Finding in_course = PlatformCheck::kNone;  // X_UNIDAD with its own CLAVECURSO
};

// An AULAT row: the platform's room code, when the import kept one.
struct Room {
  std::string depcentro;
  Finding dependencia = PlatformCheck::kNone;  // of the code written: DEPCENTRO, else ABREV
};

// An ASIGNOMT row: the activity key, and whether the row is an activity (ESTAREA).
struct Activity {
  std::string codtarea;
  bool estarea = false;
  Finding actividad = PlatformCheck::kNone;
};

// What the platform's file lacks of an ASIGT row's keys.
struct AssignmentFindings {
  Finding subject = PlatformCheck::kNone;       // X_OFERTAMATRIG with X_MATERIAOMG
  Finding unit_in_course = PlatformCheck::kNone;  // its unit's X_UNIDAD with X_OFERTAMATRIG
};

// Keys looked up by a view, so that a lesson's texts need no copy; the first value of a key stays.
template <typename Value>
using TextMap = TextKeyedList<Value, HashText>;

ElementStart Dato(std::string_view name) { return ElementStart("dato", "nombre_dato", name); }

// The `dato` elements of a teacher group and of an activity, in the order they are written.
const ElementStart kXEmpleado = Dato("X_EMPLEADO");
const ElementStart kFTomapos = Dato("F_TOMAPOS");
const ElementStart kNDiasemana = Dato("N_DIASEMANA");
const ElementStart kXTramo = Dato("X_TRAMO");
const ElementStart kXDependencia = Dato("X_DEPENDENCIA");
const ElementStart kXUnidad = Dato("X_UNIDAD");
const ElementStart kXOfertamatrig = Dato("X_OFERTAMATRIG");
const ElementStart kXMateriaomg = Dato("X_MATERIAOMG");
const ElementStart kFInicio = Dato("F_INICIO");
const ElementStart kFFin = Dato("F_FIN");
const ElementStart kNHorini = Dato("N_HORINI");
const ElementStart kNHorfin = Dato("N_HORFIN");
const ElementStart kXActividad = Dato("X_ACTIVIDAD");

// The markup of `dato` elements with their texts, in this order.
std::string DatoMarkup(
    const MarkupWriter& out,
    std::initializer_list<std::pair<const ElementStart&, std::string_view>> datos) {
  std::string markup;
  for (const auto& [dato, cp1252] : datos) out.AppendTextElement(markup, dato, cp1252);
  return markup;
}

// The lookups of one run. Each keeps, for a key, the first row in record order (TryEmplace
// never replaces), which is the row a walk from the first record would stop at. What the
// platform's file lacks of a row's keys is found once, with the row.
struct Lookups {
  explicit Lookups(AssignmentIndex index) : asignaciones(std::move(index)) {}

  AssignmentIndex asignaciones;           // ASIGT CASIG, CGRUP
  // Only the few rows with keys the file lacks, by their place in the index.
  std::unordered_map<std::uint32_t, AssignmentFindings> assignment_findings;
  TextMap<Activity> codtareas;            // ASIGNOMT COD
  TextMap<Slot> tramos;                   // DIASHORAST DIHO
  TextMap<Unit> unidades;                 // GRUPOST ABREV
  TextMap<Room> dependencias;             // AULAT ABREV
};

// GRUPOST first: an assignment's unit is looked up as its row is read.
Lookups ReadLookups(HorariosTables& tables, const MarkupWriter& out, PlatformCheck& check) {
  // first GRUPOST row with the code gives the unit key, and the course key of its lessons
  // without an assignment
  TextMap<Unit> unidades;
  const bool courses = tables.grupos.HasField("CLAVECURSO");
  for (tables.grupos.First(); !tables.grupos.Eof(); tables.grupos.Next()) {
    const std::string clave = tables.grupos.AsText("CLAVE");
    const std::string clavecurso = courses ? tables.grupos.AsText("CLAVECURSO") : std::string();
    const auto [unit, added] = unidades.TryEmplace(
        tables.grupos.AsText("ABREV"),
        Unit{clave, clavecurso, DatoMarkup(out, {{kXUnidad, clave}}),
             courses ? DatoMarkup(out, {{kXOfertamatrig, clavecurso}, {kXMateriaomg, ""}})
                     : std::string(),
             PlatformCheck::kNone, PlatformCheck::kNone});
    if (!added) continue;
    unit->unidad = check.Key(Key::kUnidad, clave);
    // An unknown unit is told as such, not again as one outside its course.
    if (unit->unidad == PlatformCheck::kNone) {
      unit->in_course = check.UnitInCourse(clave, clavecurso);
    }
  }

  dbase::Table& asig = tables.asig;
  // first ASIGT row with the subject and unit gives both keys
  const std::size_t casig = asig.FieldIndex("CASIG");
  const std::size_t cgrup = asig.FieldIndex("CGRUP");
  const std::size_t clave = asig.FieldIndex("CLAVE");
  const std::size_t clavecurso = asig.FieldIndex("CLAVECURSO");
  std::string markup;
  // A row's texts take about their fields' widths and the markup around them.
  out.AppendTextElement(markup, kXOfertamatrig, "x");
  out.AppendTextElement(markup, kXMateriaomg, "x");
  std::size_t row_bytes = markup.size();
  for (const std::size_t field : {casig, cgrup, clave, clavecurso}) {
    row_bytes += static_cast<std::size_t>(asig.Fields()[field].length);
  }
  Lookups lookups(AssignmentIndex(asig.RecordCount(), asig.RecordCount() * row_bytes));
  lookups.unidades = std::move(unidades);
  std::string scratch[4];
  for (asig.First(); !asig.Eof(); asig.Next()) {
    const std::string_view course = asig.TextAt(clavecurso, scratch[0]);
    const std::string_view subject = asig.TextAt(clave, scratch[1]);
    const std::string_view unit_code = asig.TextAt(cgrup, scratch[3]);
    markup.clear();
    out.AppendTextElement(markup, kXOfertamatrig, course);
    out.AppendTextElement(markup, kXMateriaomg, subject);
    const std::uint32_t place =
        lookups.asignaciones.Add(asig.TextAt(casig, scratch[2]), unit_code, markup);
    if (place == AssignmentIndex::kNone) continue;
    // A lesson of this row names the unit of its CGRUP, as the lesson's CODGRUPO is the same;
    // mostly with the unit's own course, already checked with the unit.
    AssignmentFindings findings{check.Subject(course, subject), PlatformCheck::kNone};
    if (const Unit* unit = lookups.unidades.Find(unit_code);
        unit != nullptr && unit->unidad == PlatformCheck::kNone) {
      findings.unit_in_course = course == unit->clavecurso
                                    ? unit->in_course
                                    : check.UnitInCourse(unit->clave, course);
    }
    if (findings.subject != PlatformCheck::kNone ||
        findings.unit_in_course != PlatformCheck::kNone) {
      lookups.assignment_findings.emplace(place, findings);
    }
  }
  // first ASIGNOMT row with the code gives the activity key, even an empty one; an ASIGNOMT
  // without ESTAREA (written by another program) has no activity rows
  const bool activities = tables.nomasg.HasField("ESTAREA");
  const std::size_t estarea = activities ? tables.nomasg.FieldIndex("ESTAREA") : 0;
  for (tables.nomasg.First(); !tables.nomasg.Eof(); tables.nomasg.Next()) {
    const auto [activity, added] = lookups.codtareas.TryEmplace(
        tables.nomasg.AsText("COD"),
        Activity{tables.nomasg.AsText("CODTAREA"), activities && tables.nomasg.LogicalAt(estarea),
                 PlatformCheck::kNone});
    if (added) activity->actividad = check.Key(Key::kActividad, activity->codtarea);
  }
  // first DIASHORAST row with the key gives the day, slot and clocks
  for (tables.tramos.First(); !tables.tramos.Eof(); tables.tramos.Next()) {
    const auto [slot, added] = lookups.tramos.TryEmplace(
        tables.tramos.AsText("DIHO"),
        Slot{tables.tramos.AsText("DIA"), tables.tramos.AsText("CODDIHO"),
             tables.tramos.AsText("HORADESDE"), tables.tramos.AsText("HORAHASTA"), {}, {},
             PlatformCheck::kNone});
    if (added) slot->tramo = check.Key(Key::kTramo, slot->coddiho);
  }
  // first AULAT row with the code gives the platform's room code; an AULAT without these
  // fields (written by another program) leaves the rooms as SOLUC has them
  if (tables.aulas.HasField("ABREV") && tables.aulas.HasField("DEPCENTRO")) {
    for (tables.aulas.First(); !tables.aulas.Eof(); tables.aulas.Next()) {
      const std::string abrev = tables.aulas.AsText("ABREV");
      const auto [room, added] =
          lookups.dependencias.TryEmplace(abrev, Room{tables.aulas.AsText("DEPCENTRO"),
                                                      PlatformCheck::kNone});
      if (added) {
        room->dependencia =
            check.Key(Key::kDependencia, IsBlank(room->depcentro) ? abrev : room->depcentro);
      }
    }
  }
  return lookups;
}

// Distinct values in the order first seen, with how many times each problem occurred.
class Problem {
  static constexpr std::size_t kValuesInSummary = 3;

 public:
  void Add(std::string value) {
    ++count_;
    if (seen_.insert(value).second) values_.push_back(std::move(value));
  }

  // "3 clases con ...: "23", "58"" in UTF-8, or nothing when the problem never occurred; the
  // summary shows the first few values.
  void Report(WarningKind kind, std::string_view singular, std::string_view plural,
              std::string_view what, std::vector<Warning>& warnings) const {
    if (count_ == 0) return;
    const std::string line = std::to_string(count_) + " " +
                             std::string(count_ == 1 ? singular : plural) + " " +
                             std::string(what) + ": ";
    std::vector<std::string> quoted;
    quoted.reserve(values_.size());
    for (const std::string& value : values_) quoted.push_back("\"" + Cp1252ToUtf8(value) + "\"");
    warnings.push_back({kind, line + FirstValues(quoted, quoted.size(), ", "), {},
                        line + FirstValues(quoted, kValuesInSummary, ", ")});
  }

 private:
  std::size_t count_ = 0;
  std::vector<std::string> values_;
  std::unordered_set<std::string> seen_;
};

struct Problems {
  Problem slots;
  Problem units;
  Problem assignments;
  Problem idle_teachers;
  Problem unknown_teachers;
  Problem unplaced;  // lessons without a day: the platform takes none of them
};

std::string QuotedText(std::string_view cp1252) { return "'" + Cp1252ToUtf8(cp1252) + "'"; }

// A clock that does not convert names its slot: the school must mend that row of DIASHORAST.
std::string SlotClockToMinutes(std::string_view diho, std::string_view field,
                               std::string_view clock) {
  try {
    return ClockToMinutes(clock);
  } catch (const dbase::ConversionError& error) {
    throw dbase::ConversionError("DIASHORAST, tramo " + QuotedText(diho) + ": " +
                                 std::string(field) + " tiene " + QuotedText(clock) +
                                 ", que no es una hora válida (" + error.what() + ")");
  }
}

// What every activity of the run writes the same.
struct Constants {
  std::string no_slot_day;      // N_DIASEMANA, X_TRAMO of a lesson whose slot is missing
  std::string no_slot_minutes;  // N_HORINI, N_HORFIN of an empty clock
  std::string no_unit;          // X_UNIDAD
  std::string no_assignment;    // X_OFERTAMATRIG, X_MATERIAOMG
  std::string dates;            // F_INICIO, F_FIN
};

Constants MakeConstants(const MarkupWriter& out, const std::string& fecha_inicio,
                        const std::string& fecha_fin) {
  const std::string empty_minutes = ClockToMinutes("");
  return {DatoMarkup(out, {{kNDiasemana, ""}, {kXTramo, ""}}),
          DatoMarkup(out, {{kNHorini, empty_minutes}, {kNHorfin, empty_minutes}}),
          DatoMarkup(out, {{kXUnidad, ""}}),
          DatoMarkup(out, {{kXOfertamatrig, ""}, {kXMateriaomg, ""}}),
          DatoMarkup(out, {{kFInicio, fecha_inicio}, {kFFin, fecha_fin}})};
}

// One activity group, made whole straight into the writer's markup: its start tag and its
// children are always the same elements. `key` is the caller's, so that a lesson builds no new
// string. Each key the platform's file lacks is counted with the lesson; most were found with
// the row that gives them.
void WriteActivity(MarkupWriter& out, std::size_t k, const Lesson& lesson, Lookups& lookups,
                   const Constants& constants, std::string& key, Problems& problems,
                   PlatformCheck& check) {
  char digits[24];
  const LessonPlace place{lesson.prof, lesson.dia, lesson.hora};

  std::string_view tarea = lesson.tarea;
  const Activity* activity = nullptr;
  if (IsBlank(tarea)) {
    activity = lookups.codtareas.Find(lesson.asig);
    if (activity != nullptr) {
      tarea = activity->codtarea;
      check.Count(activity->actividad, place);
    }
  } else {
    check.Count(check.Key(Key::kActividad, tarea), place);
  }
  // A duty (guard, meeting: an activity key and no unit) has no unit or assignment to miss; nor
  // has an activity with a unit (a tutoring hour), which no ASIGT row names by design.
  const bool duty = IsBlank(lesson.codgrupo) && !IsBlank(tarea);
  if (lesson.assignment == AssignmentIndex::kNone && !duty) {
    if (activity == nullptr) activity = lookups.codtareas.Find(lesson.asig);
    if (activity == nullptr || !activity->estarea) {
      problems.assignments.Add(std::string(lesson.asig) + "/" + std::string(lesson.codgrupo));
    }
  }

  const std::string* day = &constants.no_slot_day;
  const std::string* minutes = &constants.no_slot_minutes;
  key.assign(lesson.dia);
  key.append(digits, std::to_chars(digits, digits + sizeof digits, lesson.hora).ptr);
  if (Slot* found = lookups.tramos.Find(key)) {
    Slot& slot = *found;
    if (slot.day_markup.empty()) {
      // A clock that does not convert fails here, where the lesson is written, as it would
      // without the map.
      slot.minutes_markup =
          DatoMarkup(out, {{kNHorini, SlotClockToMinutes(key, "HORADESDE", slot.horadesde)},
                      {kNHorfin, SlotClockToMinutes(key, "HORAHASTA", slot.horahasta)}});
      slot.day_markup = DatoMarkup(out, {{kNDiasemana, slot.dia}, {kXTramo, slot.coddiho}});
    }
    day = &slot.day_markup;
    minutes = &slot.minutes_markup;
    check.Count(slot.tramo, place);
  } else {
    problems.slots.Add(key);
  }

  // The room goes back under the platform's code where the import kept one beside the short code.
  std::string_view room;
  if (!IsBlank(lesson.aula)) {
    if (const Room* found = lookups.dependencias.Find(lesson.aula)) {
      room = IsBlank(found->depcentro) ? lesson.aula : std::string_view(found->depcentro);
      check.Count(found->dependencia, place);
    } else {
      room = lesson.aula;
      check.Count(check.Key(Key::kDependencia, room), place);
    }
  }

  const std::string* unit = &constants.no_unit;
  const Unit* own_unit = nullptr;
  if (const Unit* found = lookups.unidades.Find(lesson.codgrupo)) {
    own_unit = found;
    unit = &own_unit->unit_markup;
    check.Count(own_unit->unidad, place);
  } else if (!duty) {
    problems.units.Add(std::string(lesson.codgrupo));
  }

  // The subject and course keys: the lesson's ASIGT row, looked up when SOLUC was grouped. A
  // lesson of a unit that no ASIGT row names (a tutoring hour: an activity and a unit, no
  // subject) still belongs to the unit's course.
  std::string_view assignment = constants.no_assignment;
  if (lesson.assignment != AssignmentIndex::kNone) {
    assignment = lookups.asignaciones.MarkupAt(lesson.assignment);
    if (!lookups.assignment_findings.empty()) {
      if (const auto found = lookups.assignment_findings.find(lesson.assignment);
          found != lookups.assignment_findings.end()) {
        check.Count(found->second.subject, place);
        check.Count(found->second.unit_in_course, place);
      }
    }
  } else if (own_unit != nullptr && !own_unit->course_markup.empty() &&
             !IsBlank(lesson.codgrupo)) {
    assignment = own_unit->course_markup;
    check.Count(own_unit->in_course, place);
  }

  // The activity every lesson of a subject gets: the platform's own, no key of the school's.
  if (IsBlank(tarea)) tarea = "1";

  out.MarkupMadeBy([&](std::string& markup) {
    markup += "<grupo_datos seq=\"ACTIVIDAD_";
    markup.append(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
    markup += "\">";
    markup += *day;  // N_DIASEMANA, X_TRAMO
    out.AppendTextElement(markup, kXDependencia, room);
    markup += *unit;
    markup += assignment;  // X_OFERTAMATRIG, X_MATERIAOMG
    markup += constants.dates;
    markup += *minutes;  // N_HORINI, N_HORFIN
    out.AppendTextElement(markup, kXActividad, tarea);
    markup += "</grupo_datos>";
  });
}

// Where SOLUC keeps the fields a lesson is read from.
struct SolucFields {
  explicit SolucFields(const dbase::Table& soluc)
      : prof(soluc.FieldIndex("PROF")),
        dia(soluc.FieldIndex("DIA")),
        hora(soluc.FieldIndex("HORA")),
        asig(soluc.FieldIndex("ASIG")),
        codgrupo(soluc.FieldIndex("CODGRUPO")),
        tarea(soluc.FieldIndex("TAREA")),
        aula(soluc.FieldIndex("AULA")) {}
  std::size_t prof, dia, hora, asig, codgrupo, tarea, aula;
};

// SOLUC grouped by teacher once: each teacher's lessons with a day, in record order, as the
// filter "PROF= 'code'" would show them. Rows of codes that no teacher has are only counted.
// Teachers who share a code share its first teacher's lessons, as the filter would show them.
class GroupedLessons {
 public:
  GroupedLessons(dbase::Table& soluc, const SolucFields& field, const TeacherGroups& teachers,
                 Lookups& lookups, Problems& problems);

  // The lessons of a teacher code of PROFT.
  std::span<const LessonRef> Of(std::string_view code) const {
    const std::uint32_t group = *groups_.Find(code);
    return std::span<const LessonRef>(lessons_).subspan(starts_[group],
                                                        starts_[group + 1] - starts_[group]);
  }

 private:
  TextMap<std::uint32_t> groups_;    // a teacher code's lessons, in the order codes are first met
  std::vector<std::size_t> starts_;  // group g's lessons are lessons_[starts_[g], starts_[g + 1])
  std::vector<LessonRef> lessons_;
};

// Two walks of SOLUC: the first finds each row's group and counts the groups' lessons, the second
// puts each lesson in its place. Every lesson is stored once, in a list of its exact size, instead
// of in thousands of lists that grow and move as they fill.
GroupedLessons::GroupedLessons(dbase::Table& soluc, const SolucFields& field,
                               const TeacherGroups& teachers, Lookups& lookups,
                               Problems& problems) {
  groups_.Reserve(teachers.Groups().size());
  for (const TeacherGroups::Group& teacher : teachers.Groups()) {
    for (const std::string& code : teacher.codes) {
      if (groups_.TryEmplace(code, static_cast<std::uint32_t>(starts_.size())).second) {
        starts_.push_back(0);
      }
    }
  }
  constexpr std::uint32_t kNotWritten = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> row_groups;
  memory::ReserveAtOnce(row_groups, soluc.RecordCount());
  std::string scratch[3];
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    const std::string_view code = soluc.TextAt(field.prof, scratch[0]);
    const std::uint32_t* group = groups_.Find(code);
    if (group == nullptr) {
      problems.unknown_teachers.Add(std::string(code));
      row_groups.push_back(kNotWritten);
    } else if (soluc.IntegerAt(field.dia) == 0) {
      problems.unplaced.Add(std::string(code));
      row_groups.push_back(kNotWritten);
    } else {
      row_groups.push_back(*group);
      ++starts_[*group];
    }
  }
  // The counts become where each group starts; `next` is where its next lesson goes.
  std::size_t total = 0;
  for (std::size_t& start : starts_) total += std::exchange(start, total);
  starts_.push_back(total);
  std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
  memory::ReserveAtOnce(lessons_, total);
  lessons_.resize(total);

  struct {
    bool asked = false;
    std::string asig;
    std::string codgrupo;
    std::uint32_t assignment = AssignmentIndex::kNone;
  } last;
  std::size_t row = 0;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    const std::uint32_t group = row_groups[row++];
    if (group == kNotWritten) continue;
    const auto position = static_cast<std::uint32_t>(soluc.Position());
    const std::int32_t hora = soluc.IntegerAt(field.hora);
    const std::string_view asig = soluc.TextAt(field.asig, scratch[1]);
    const std::string_view codgrupo = soluc.TextAt(field.codgrupo, scratch[2]);
    // A teacher's sessions of one assignment mostly follow one another: the look-up before is
    // asked first, and the index, far apart in memory, only when the pair changes.
    if (!last.asked || asig != last.asig || codgrupo != last.codgrupo) {
      last.asig.assign(asig);
      last.codgrupo.assign(codgrupo);
      last.assignment = lookups.asignaciones.Place(asig, codgrupo);
      last.asked = true;
    }
    lessons_[next[group]++] = {position, hora, last.assignment};
  }
}

// A HORARIO_REGULAR_PROFESOR group per teacher of PROFT, where her first row stands, each with
// the lessons of each of her codes in turn.
void WriteTeacherTimetables(MarkupWriter& out, const TeacherGroups& teachers,
                            const GroupedLessons& lessons, dbase::Table& soluc,
                            const SolucFields& field, Lookups& lookups,
                            const Constants& constants, Problems& problems, PlatformCheck& check,
                            ExportReport& report) {
  std::string scratch[5];
  std::string key;
  std::size_t n = 1;
  for (const TeacherGroups::Group& teacher : teachers.Groups()) {
    std::size_t registros = 0;
    for (const std::string& code : teacher.codes) registros += lessons.Of(code).size();
    out.Open("grupo_datos");
    out.Attribute("seq", "HORARIO_REGULAR_PROFESOR_" + std::to_string(n++));
    out.Attribute("registros", std::to_string(registros));
    out.TextElement(kXEmpleado, teacher.x_empleado);
    out.TextElement(kFTomapos, teacher.f_tomapos);
    std::size_t k = 1;
    for (const std::string& code : teacher.codes) {
      for (const LessonRef& ref : lessons.Of(code)) {
        soluc.MoveTo(ref.position);
        const Lesson lesson{code,
                            soluc.TextAt(field.dia, scratch[0]),
                            ref.hora,
                            soluc.TextAt(field.asig, scratch[1]),
                            soluc.TextAt(field.codgrupo, scratch[2]),
                            soluc.TextAt(field.tarea, scratch[3]),
                            soluc.TextAt(field.aula, scratch[4]),
                            ref.assignment};
        WriteActivity(out, k++, lesson, lookups, constants, key, problems, check);
      }
    }
    out.Close();
    std::string codes;
    for (const std::string& code : teacher.codes) codes += (codes.empty() ? "" : ", ") + code;
    if (registros == 0) problems.idle_teachers.Add(codes);
    check.Teacher(teacher.x_empleado, codes, teacher.nombre, registros);
    report.activities += registros;
  }
  report.teachers = teachers.Groups().size();
}

void ReportProblems(const Problems& problems, std::vector<Warning>& warnings) {
  problems.unplaced.Report(WarningKind::kLessonsNotExported, "clase", "clases",
                           "sin día en SOLUC no se exportan (Horadex no las colocó); profesores",
                           warnings);
  problems.slots.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
                        "con un día y hora que no están en DIASHORAST", warnings);
  problems.units.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
                        "con una unidad que no está en GRUPOST", warnings);
  problems.assignments.Report(WarningKind::kLessonsIncomplete, "clase", "clases",
                              "sin asignación en ASIGT para su materia y unidad", warnings);
  problems.idle_teachers.Report(WarningKind::kTeachersWithoutLessons, "profesor", "profesores",
                                "sin clases con día en SOLUC", warnings);
  problems.unknown_teachers.Report(WarningKind::kLessonsNotExported, "fila de SOLUC",
                                   "filas de SOLUC",
                                   "con un profesor que no está en PROFT (no se exportan)",
                                   warnings);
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
  Lookups lookups = ReadLookups(tables, horarios_regulares, check);
  const SolucFields fields(tables.soluc);
  Problems problems;
  const GroupedLessons lessons(tables.soluc, fields, teachers, lookups, problems);
  WriteTeacherTimetables(horarios_regulares, teachers, lessons, tables.soluc, fields, lookups,
                         MakeConstants(horarios_regulares, fecha_inicio, fecha_fin), problems,
                         check, report);
  teachers.Report(report.warnings);
  ReportProblems(problems, report.warnings);
  check.Report(report.warnings);
}

}  // namespace tha
