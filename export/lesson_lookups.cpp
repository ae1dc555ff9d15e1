#include "export/lesson_lookups.h"

#include <utility>

#include "export/activity_markup.h"
#include "run/report_text.h"
#include "text/ascii.h"

namespace tha {

namespace {

using Key = PlatformKeys::Key;

// A clock that does not convert names its slot: the school must mend that row of DIASHORAST.
std::string SlotClockToMinutes(std::string_view diho, std::string_view field,
                               std::string_view clock) {
  try {
    return ClockToMinutes(clock);
  } catch (const dbase::ConversionError& error) {
    throw dbase::ConversionError("DIASHORAST, tramo " + Quoted(diho) + ": " +
                                 std::string(field) + " tiene " + Quoted(clock) +
                                 ", que no es una hora válida (" + error.what() + ")");
  }
}

// The first GRUPOST row with the code gives the unit key, and the course key of its lessons
// without an assignment.
TextMap<Unit> ReadUnits(dbase::Table& grupos, const MarkupWriter& out, PlatformCheck& check) {
  TextMap<Unit> unidades;
  const bool courses = grupos.HasField("CLAVECURSO");
  const std::size_t abrev = grupos.FieldIndex("ABREV");
  const std::size_t clave_field = grupos.FieldIndex("CLAVE");
  const std::size_t clavecurso_field = courses ? grupos.FieldIndex("CLAVECURSO") : 0;
  for (const dbase::Row& row : grupos.Rows()) {
    const std::string clave(row.Text(clave_field));
    const std::string clavecurso = courses ? std::string(row.Text(clavecurso_field)) : "";
    const auto [unit, added] = unidades.TryEmplace(
        row.Text(abrev),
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
  return unidades;
}

// The index is sized at once for ASIGT's rows: a row's texts take about their fields' widths and
// the markup around them.
AssignmentIndex SizedAssignmentIndex(const dbase::Table& asig, const MarkupWriter& out) {
  std::string markup;
  out.AppendTextElement(markup, kXOfertamatrig, "x");
  out.AppendTextElement(markup, kXMateriaomg, "x");
  std::size_t row_bytes = markup.size();
  for (const std::string_view field : {"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"}) {
    row_bytes += static_cast<std::size_t>(asig.Fields()[asig.FieldIndex(field)].length);
  }
  return AssignmentIndex(asig.RecordCount(), asig.RecordCount() * row_bytes);
}

// The first ASIGT row with the subject and unit gives both keys. A lesson of the row names the
// unit of its CGRUP, as the lesson's CODGRUPO is the same; mostly with the unit's own course,
// already checked with the unit.
void ReadAssignments(dbase::Table& asig, const MarkupWriter& out, PlatformCheck& check,
                     LessonLookups& lookups) {
  const std::size_t casig = asig.FieldIndex("CASIG");
  const std::size_t cgrup = asig.FieldIndex("CGRUP");
  const std::size_t clave = asig.FieldIndex("CLAVE");
  const std::size_t clavecurso = asig.FieldIndex("CLAVECURSO");
  std::string markup;
  for (const dbase::Row& row : asig.Rows()) {
    const std::string_view course = row.Text(clavecurso);
    const std::string_view subject = row.Text(clave);
    const std::string_view unit_code = row.Text(cgrup);
    markup.clear();
    out.AppendTextElement(markup, kXOfertamatrig, course);
    out.AppendTextElement(markup, kXMateriaomg, subject);
    const std::uint32_t place = lookups.asignaciones.Add(row.Text(casig), unit_code, markup);
    if (place == AssignmentIndex::kNone) continue;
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
}

// The first ASIGNOMT row with the code gives the activity key, even an empty one; an ASIGNOMT
// without ESTAREA (written by another program) has no activity rows.
TextMap<Activity> ReadActivities(dbase::Table& nomasg, PlatformCheck& check) {
  TextMap<Activity> codtareas;
  const bool activities = nomasg.HasField("ESTAREA");
  const std::size_t cod = nomasg.FieldIndex("COD");
  const std::size_t codtarea = nomasg.FieldIndex("CODTAREA");
  const std::size_t estarea = activities ? nomasg.FieldIndex("ESTAREA") : 0;
  for (const dbase::Row& row : nomasg.Rows()) {
    const auto [activity, added] = codtareas.TryEmplace(
        row.Text(cod), Activity{std::string(row.Text(codtarea)),
                                activities && row.Logical(estarea), PlatformCheck::kNone});
    if (added) activity->actividad = check.Key(Key::kActividad, activity->codtarea);
  }
  return codtareas;
}

// The first DIASHORAST row with the key gives the day, slot and clocks.
TextMap<Slot> ReadSlots(dbase::Table& tramos, PlatformCheck& check) {
  TextMap<Slot> slots;
  const std::size_t diho = tramos.FieldIndex("DIHO");
  const std::size_t dia = tramos.FieldIndex("DIA");
  const std::size_t coddiho = tramos.FieldIndex("CODDIHO");
  const std::size_t horadesde = tramos.FieldIndex("HORADESDE");
  const std::size_t horahasta = tramos.FieldIndex("HORAHASTA");
  for (const dbase::Row& row : tramos.Rows()) {
    const auto [slot, added] = slots.TryEmplace(
        row.Text(diho), Slot{std::string(row.Text(dia)), std::string(row.Text(coddiho)),
                             std::string(row.Text(horadesde)), std::string(row.Text(horahasta)),
                             {}, {}, PlatformCheck::kNone});
    if (added) slot->tramo = check.Key(Key::kTramo, slot->coddiho);
  }
  return slots;
}

// The first AULAT row with the code gives the platform's room code; an AULAT without these
// fields (written by another program) leaves the rooms as SOLUC has them.
TextMap<Room> ReadRooms(dbase::Table& aulas, PlatformCheck& check) {
  TextMap<Room> dependencias;
  if (!aulas.HasField("ABREV") || !aulas.HasField("DEPCENTRO")) return dependencias;
  const std::size_t abrev_field = aulas.FieldIndex("ABREV");
  const std::size_t depcentro = aulas.FieldIndex("DEPCENTRO");
  for (const dbase::Row& row : aulas.Rows()) {
    const std::string_view abrev = row.Text(abrev_field);
    const auto [room, added] =
        dependencias.TryEmplace(abrev, Room{std::string(row.Text(depcentro)), PlatformCheck::kNone});
    if (added) {
      room->dependencia =
          check.Key(Key::kDependencia, IsBlank(room->depcentro) ? abrev : room->depcentro);
    }
  }
  return dependencias;
}

}  // namespace

void Slot::MakeMarkup(const MarkupWriter& out, std::string_view diho) {
  if (!day_markup.empty()) return;
  minutes_markup =
      DatoMarkup(out, {{kNHorini, SlotClockToMinutes(diho, "HORADESDE", horadesde)},
                       {kNHorfin, SlotClockToMinutes(diho, "HORAHASTA", horahasta)}});
  day_markup = DatoMarkup(out, {{kNDiasemana, dia}, {kXTramo, coddiho}});
}

LessonLookups LessonLookups::Read(HorariosTables& tables, const MarkupWriter& out,
                                  PlatformCheck& check) {
  TextMap<Unit> unidades = ReadUnits(tables.grupos, out, check);
  LessonLookups lookups(SizedAssignmentIndex(tables.asig, out));
  lookups.unidades = std::move(unidades);
  ReadAssignments(tables.asig, out, check, lookups);
  lookups.codtareas = ReadActivities(tables.nomasg, check);
  lookups.tramos = ReadSlots(tables.tramos, check);
  lookups.dependencias = ReadRooms(tables.aulas, check);
  return lookups;
}

}  // namespace tha
