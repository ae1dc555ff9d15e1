#include "export/transformar_horarios.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "export/assignment_index.h"
#include "storage/memory.h"
#include "text/ascii.h"
#include "text/hashed_places.h"
#include "text/text_encoding.h"

namespace tha {

namespace {

// Fails with the table's own missing-field text before anything is read.
void RequireFields(const dbase::Table& table, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) table.FieldIndex(name);
}

struct Teacher {
  std::string abrev;
  std::string x_empleado;
  std::string f_tomapos;
};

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
  std::string_view dia;  // as text: it begins the day-and-slot key
  std::int32_t hora = 0;
  std::string_view asig;
  std::string_view codgrupo;
  std::string_view tarea;
  std::string_view aula;
  std::optional<std::string_view> assignment;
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
};

// A GRUPOST row, as the markup it gives: X_UNIDAD, and X_OFERTAMATRIG with an empty
// X_MATERIAOMG for a lesson of the unit that no ASIGT row names (none when GRUPOST, written by
// another program, has no CLAVECURSO).
struct Unit {
  std::string unit_markup;
  std::string course_markup;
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
// never replaces), which is the row a walk from the first record would stop at.
struct Lookups {
  AssignmentIndex asignaciones;           // ASIGT CASIG, CGRUP
  TextMap<std::string> codtareas;         // ASIGNOMT COD
  TextMap<Slot> tramos;                   // DIASHORAST DIHO
  TextMap<Unit> unidades;                 // GRUPOST ABREV
  TextMap<std::string> dependencias;      // AULAT ABREV
};

Lookups ReadLookups(HorariosTables& tables, const MarkupWriter& out) {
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
  Lookups lookups{AssignmentIndex(asig.RecordCount(), asig.RecordCount() * row_bytes),
                  {}, {}, {}, {}};
  std::string scratch[4];
  for (asig.First(); !asig.Eof(); asig.Next()) {
    markup.clear();
    out.AppendTextElement(markup, kXOfertamatrig, asig.TextAt(clavecurso, scratch[0]));
    out.AppendTextElement(markup, kXMateriaomg, asig.TextAt(clave, scratch[1]));
    lookups.asignaciones.Add(asig.TextAt(casig, scratch[2]), asig.TextAt(cgrup, scratch[3]),
                             markup);
  }
  // first ASIGNOMT row with the code gives the activity key, even an empty one
  for (tables.nomasg.First(); !tables.nomasg.Eof(); tables.nomasg.Next()) {
    lookups.codtareas.TryEmplace(tables.nomasg.AsText("COD"), tables.nomasg.AsText("CODTAREA"));
  }
  // first DIASHORAST row with the key gives the day, slot and clocks
  for (tables.tramos.First(); !tables.tramos.Eof(); tables.tramos.Next()) {
    lookups.tramos.TryEmplace(tables.tramos.AsText("DIHO"),
                               Slot{tables.tramos.AsText("DIA"), tables.tramos.AsText("CODDIHO"),
                                    tables.tramos.AsText("HORADESDE"),
                                    tables.tramos.AsText("HORAHASTA"), {}, {}});
  }
  // first GRUPOST row with the code gives the unit key, and the course key of its lessons
  // without an assignment
  const bool courses = tables.grupos.HasField("CLAVECURSO");
  for (tables.grupos.First(); !tables.grupos.Eof(); tables.grupos.Next()) {
    lookups.unidades.TryEmplace(
        tables.grupos.AsText("ABREV"),
        Unit{DatoMarkup(out, {{kXUnidad, tables.grupos.AsText("CLAVE")}}),
             courses ? DatoMarkup(out, {{kXOfertamatrig, tables.grupos.AsText("CLAVECURSO")},
                                   {kXMateriaomg, ""}})
                     : std::string()});
  }
  // first AULAT row with the code gives the platform's room code; an AULAT without these
  // fields (written by another program) leaves the rooms as SOLUC has them
  if (tables.aulas.HasField("ABREV") && tables.aulas.HasField("DEPCENTRO")) {
    for (tables.aulas.First(); !tables.aulas.Eof(); tables.aulas.Next()) {
      lookups.dependencias.TryEmplace(tables.aulas.AsText("ABREV"),
                                       tables.aulas.AsText("DEPCENTRO"));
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
// string.
void WriteActivity(MarkupWriter& out, std::size_t k, const Lesson& lesson, Lookups& lookups,
                   const Constants& constants, std::string& key, Problems& problems) {
  char digits[24];

  std::string_view tarea = lesson.tarea;
  if (IsBlank(tarea)) {
    if (const std::string* found = lookups.codtareas.Find(lesson.asig)) {
      tarea = *found;
    }
  }
  // A duty (guard, meeting: an activity key and no unit) has no unit or assignment to miss.
  const bool duty = IsBlank(lesson.codgrupo) && !IsBlank(tarea);
  if (!lesson.assignment && !duty) {
    problems.assignments.Add(std::string(lesson.asig) + "/" + std::string(lesson.codgrupo));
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
  } else {
    problems.slots.Add(key);
  }

  // The room goes back under the platform's code where the import kept one beside the short code.
  std::string_view room;
  if (!IsBlank(lesson.aula)) {
    room = lesson.aula;
    if (const std::string* found = lookups.dependencias.Find(lesson.aula);
        found != nullptr && !IsBlank(*found)) {
      room = *found;
    }
  }

  const std::string* unit = &constants.no_unit;
  const Unit* own_unit = nullptr;
  if (const Unit* found = lookups.unidades.Find(lesson.codgrupo)) {
    own_unit = found;
    unit = &own_unit->unit_markup;
  } else if (!duty) {
    problems.units.Add(std::string(lesson.codgrupo));
  }

  // The subject and course keys: the lesson's ASIGT row, looked up when SOLUC was grouped. A
  // lesson of a unit that no ASIGT row names (a tutoring hour: an activity and a unit, no
  // subject) still belongs to the unit's course.
  std::string_view assignment = constants.no_assignment;
  if (lesson.assignment) {
    assignment = *lesson.assignment;
  } else if (own_unit != nullptr && !own_unit->course_markup.empty() &&
             !IsBlank(lesson.codgrupo)) {
    assignment = own_unit->course_markup;
  }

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
  GroupedLessons(dbase::Table& soluc, const SolucFields& field,
                 const std::vector<Teacher>& teachers, Lookups& lookups, Problems& problems);

  // The lessons of a teacher of PROFT.
  std::span<const LessonRef> Of(const Teacher& teacher) const {
    const std::uint32_t group = *groups_.Find(teacher.abrev);
    return std::span<const LessonRef>(lessons_).subspan(starts_[group],
                                                        starts_[group + 1] - starts_[group]);
  }

 private:
  TextMap<std::uint32_t> groups_;    // a teacher code's group, in PROFT's order of first codes
  std::vector<std::size_t> starts_;  // group g's lessons are lessons_[starts_[g], starts_[g + 1])
  std::vector<LessonRef> lessons_;
};

// Two walks of SOLUC: the first finds each row's group and counts the groups' lessons, the second
// puts each lesson in its place. Every lesson is stored once, in a list of its exact size, instead
// of in thousands of lists that grow and move as they fill.
GroupedLessons::GroupedLessons(dbase::Table& soluc, const SolucFields& field,
                               const std::vector<Teacher>& teachers, Lookups& lookups,
                               Problems& problems) {
  groups_.Reserve(teachers.size());
  for (const Teacher& teacher : teachers) {
    if (groups_.TryEmplace(teacher.abrev, static_cast<std::uint32_t>(starts_.size())).second) {
      starts_.push_back(0);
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

// A HORARIO_REGULAR_PROFESOR group per teacher of PROFT, in table order, each with its lessons.
void WriteTeacherTimetables(MarkupWriter& out, const std::vector<Teacher>& teachers,
                            const GroupedLessons& lessons, dbase::Table& soluc,
                            const SolucFields& field, Lookups& lookups,
                            const Constants& constants, Problems& problems,
                            ExportReport& report) {
  std::string scratch[5];
  std::string key;
  std::size_t n = 1;
  for (const Teacher& teacher : teachers) {
    const std::span<const LessonRef> own = lessons.Of(teacher);
    out.Open("grupo_datos");
    out.Attribute("seq", "HORARIO_REGULAR_PROFESOR_" + std::to_string(n++));
    out.Attribute("registros", std::to_string(own.size()));
    out.TextElement(kXEmpleado, teacher.x_empleado);
    out.TextElement(kFTomapos, teacher.f_tomapos);
    std::size_t k = 1;
    for (const LessonRef& ref : own) {
      soluc.MoveTo(ref.position);
      const Lesson lesson{soluc.TextAt(field.dia, scratch[0]),
                          ref.hora,
                          soluc.TextAt(field.asig, scratch[1]),
                          soluc.TextAt(field.codgrupo, scratch[2]),
                          soluc.TextAt(field.tarea, scratch[3]),
                          soluc.TextAt(field.aula, scratch[4]),
                          ref.assignment == AssignmentIndex::kNone
                              ? std::nullopt
                              : std::optional(lookups.asignaciones.MarkupAt(ref.assignment))};
      WriteActivity(out, k++, lesson, lookups, constants, key, problems);
    }
    out.Close();
    if (own.empty()) problems.idle_teachers.Add(teacher.abrev);
    report.activities += own.size();
  }
  report.teachers = teachers.size();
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

void TransformarHorarios(HorariosTables& tables, MarkupWriter& horarios_regulares,
                         const std::string& fecha_inicio, const std::string& fecha_fin,
                         ExportReport& report) {
  RequireFields(tables.profesor, {"ABREV", "X_EMPLEADO", "F_TOMAPOS"});
  RequireFields(tables.soluc, {"PROF", "DIA", "HORA", "ASIG", "CODGRUPO", "TAREA", "AULA"});
  RequireFields(tables.asig, {"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"});
  RequireFields(tables.nomasg, {"COD", "CODTAREA"});
  RequireFields(tables.tramos, {"DIHO", "DIA", "CODDIHO", "HORADESDE", "HORAHASTA"});
  RequireFields(tables.grupos, {"ABREV", "CLAVE"});

  std::vector<Teacher> teachers;
  for (tables.profesor.First(); !tables.profesor.Eof(); tables.profesor.Next()) {
    teachers.push_back({tables.profesor.AsText("ABREV"), tables.profesor.AsText("X_EMPLEADO"),
                        tables.profesor.AsText("F_TOMAPOS")});
  }

  Lookups lookups = ReadLookups(tables, horarios_regulares);
  const SolucFields fields(tables.soluc);
  Problems problems;
  const GroupedLessons lessons(tables.soluc, fields, teachers, lookups, problems);
  WriteTeacherTimetables(horarios_regulares, teachers, lessons, tables.soluc, fields, lookups,
                         MakeConstants(horarios_regulares, fecha_inicio, fecha_fin), problems,
                         report);
  ReportProblems(problems, report.warnings);
}

}  // namespace tha
