#include "export/transformar_horarios.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/exchange_document.h"
#include "formats/text_encoding.h"

namespace tha {

namespace {

bool IsBlank(std::string_view value) { return TrimControl(value).empty(); }

// Fails with the table's own missing-field text before anything is read.
void RequireFields(const dbase::Table& table, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) table.FieldIndex(name);
}

struct Teacher {
  std::string abrev;
  std::string x_empleado;
  std::string f_tomapos;
};

struct Lesson {
  std::string dia;  // as text: it begins the day-and-slot key
  std::int32_t hora = 0;
  std::string asig;
  std::string codgrupo;
  std::string tarea;
  std::string aula;
};

struct Slot {
  std::string dia;
  std::string coddiho;
  std::string horadesde;
  std::string horahasta;
};

struct Assignment {
  std::string clave;
  std::string clavecurso;
};

// The lookups of one run. Each keeps, for a key, the first row in record order (emplace never
// replaces), which is the row a walk from the first record would stop at.
struct Lookups {
  std::map<std::pair<std::string, std::string>, Assignment> asignaciones;  // ASIGT CASIG, CGRUP
  std::unordered_map<std::string, std::string> codtareas;                  // ASIGNOMT COD
  std::unordered_map<std::string, Slot> tramos;                            // DIASHORAST DIHO
  std::unordered_map<std::string, std::string> unidades;                   // GRUPOST ABREV
  std::unordered_map<std::string, std::string> dependencias;               // AULAT ABREV
};

Lookups ReadLookups(HorariosTables& tables) {
  Lookups lookups;

  // first ASIGT row with the subject and unit gives both keys
  for (tables.asig.First(); !tables.asig.Eof(); tables.asig.Next()) {
    lookups.asignaciones.emplace(
        std::pair(tables.asig.AsText("CASIG"), tables.asig.AsText("CGRUP")),
        Assignment{tables.asig.AsText("CLAVE"), tables.asig.AsText("CLAVECURSO")});
  }
  // first ASIGNOMT row with the code gives the activity key, even an empty one
  for (tables.nomasg.First(); !tables.nomasg.Eof(); tables.nomasg.Next()) {
    lookups.codtareas.emplace(tables.nomasg.AsText("COD"), tables.nomasg.AsText("CODTAREA"));
  }
  // first DIASHORAST row with the key gives the day, slot and clocks
  for (tables.tramos.First(); !tables.tramos.Eof(); tables.tramos.Next()) {
    lookups.tramos.emplace(tables.tramos.AsText("DIHO"),
                           Slot{tables.tramos.AsText("DIA"), tables.tramos.AsText("CODDIHO"),
                                tables.tramos.AsText("HORADESDE"),
                                tables.tramos.AsText("HORAHASTA")});
  }
  // first GRUPOST row with the code gives the unit key
  for (tables.grupos.First(); !tables.grupos.Eof(); tables.grupos.Next()) {
    lookups.unidades.emplace(tables.grupos.AsText("ABREV"), tables.grupos.AsText("CLAVE"));
  }
  // first AULAT row with the code gives the platform's room code; an AULAT without these
  // fields (written by another program) leaves the rooms as SOLUC has them
  if (tables.aulas.HasField("ABREV") && tables.aulas.HasField("DEPCENTRO")) {
    for (tables.aulas.First(); !tables.aulas.Eof(); tables.aulas.Next()) {
      lookups.dependencias.emplace(tables.aulas.AsText("ABREV"),
                                   tables.aulas.AsText("DEPCENTRO"));
    }
  }
  return lookups;
}

// Distinct values in the order first seen, with how many times each problem occurred.
class Problem {
 public:
  void Add(std::string value) {
    ++count_;
    if (std::find(values_.begin(), values_.end(), value) == values_.end()) {
      values_.push_back(std::move(value));
    }
  }

  // "3 clases con ...: "23", "58"" in UTF-8, or nothing when the problem never occurred.
  void Report(std::string_view singular, std::string_view plural, std::string_view what,
              std::vector<std::string>& warnings) const {
    if (count_ == 0) return;
    std::string line = std::to_string(count_) + " " +
                       std::string(count_ == 1 ? singular : plural) + " " + std::string(what) +
                       ": ";
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (i > 0) line += ", ";
      line += "\"" + Cp1252ToUtf8(values_[i]) + "\"";
    }
    warnings.push_back(std::move(line));
  }

 private:
  std::size_t count_ = 0;
  std::vector<std::string> values_;
};

struct Problems {
  Problem slots;
  Problem units;
  Problem assignments;
  Problem idle_teachers;
  Problem unknown_teachers;
};

void AppendDato(pugi::xml_node parent, const char* name, std::string_view cp1252) {
  pugi::xml_node dato = parent.append_child("dato");
  dato.append_attribute("nombre_dato") = name;
  if (!cp1252.empty()) {
    dato.append_child(pugi::node_pcdata).set_value(ToXmlText(cp1252).c_str());
  }
}

void WriteActivity(pugi::xml_node teacher_group, std::size_t k, const Lesson& lesson,
                   const Lookups& lookups, const std::string& fecha_inicio,
                   const std::string& fecha_fin, Problems& problems) {
  pugi::xml_node activity = teacher_group.append_child("grupo_datos");
  activity.append_attribute("seq") = ("ACTIVIDAD_" + std::to_string(k)).c_str();

  std::string tarea = lesson.tarea;
  if (IsBlank(tarea)) {
    if (auto found = lookups.codtareas.find(lesson.asig); found != lookups.codtareas.end()) {
      tarea = found->second;
    }
  }
  // A duty (guard, meeting: an activity key and no unit) has no unit or assignment to miss.
  const bool duty = IsBlank(lesson.codgrupo) && !IsBlank(tarea);

  Assignment assignment;
  if (auto found = lookups.asignaciones.find({lesson.asig, lesson.codgrupo});
      found != lookups.asignaciones.end()) {
    assignment = found->second;
  } else if (!duty) {
    problems.assignments.Add(lesson.asig + "/" + lesson.codgrupo);
  }

  Slot slot;
  const std::string key = lesson.dia + std::to_string(lesson.hora);
  if (auto found = lookups.tramos.find(key); found != lookups.tramos.end()) {
    slot = found->second;
  } else {
    problems.slots.Add(key);
  }

  // The room goes back under the platform's code where the import kept one beside the short code.
  std::string room;
  if (!IsBlank(lesson.aula)) {
    room = lesson.aula;
    if (auto found = lookups.dependencias.find(lesson.aula);
        found != lookups.dependencias.end() && !IsBlank(found->second)) {
      room = found->second;
    }
  }

  std::string unidad;
  if (auto found = lookups.unidades.find(lesson.codgrupo); found != lookups.unidades.end()) {
    unidad = found->second;
  } else if (!duty) {
    problems.units.Add(lesson.codgrupo);
  }

  if (IsBlank(tarea)) tarea = "1";

  AppendDato(activity, "N_DIASEMANA", slot.dia);
  AppendDato(activity, "X_TRAMO", slot.coddiho);
  AppendDato(activity, "X_DEPENDENCIA", room);
  AppendDato(activity, "X_UNIDAD", unidad);
  AppendDato(activity, "X_OFERTAMATRIG", assignment.clavecurso);
  AppendDato(activity, "X_MATERIAOMG", assignment.clave);
  AppendDato(activity, "F_INICIO", fecha_inicio);
  AppendDato(activity, "F_FIN", fecha_fin);
  AppendDato(activity, "N_HORINI", ClockToMinutes(slot.horadesde));
  AppendDato(activity, "N_HORFIN", ClockToMinutes(slot.horahasta));
  AppendDato(activity, "X_ACTIVIDAD", tarea);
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

void TransformarHorarios(HorariosTables& tables, pugi::xml_node horarios_regulares,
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

  // SOLUC grouped by teacher once: each teacher's lessons with a day, in record order, as the
  // filter "PROF= 'code'" would show them. Rows of codes that no teacher has are only counted.
  std::unordered_map<std::string, std::vector<Lesson>> lessons;
  for (const Teacher& teacher : teachers) lessons.try_emplace(teacher.abrev);
  Problems problems;
  for (tables.soluc.First(); !tables.soluc.Eof(); tables.soluc.Next()) {
    std::string prof = tables.soluc.AsText("PROF");
    auto own = lessons.find(prof);
    if (own == lessons.end()) {
      problems.unknown_teachers.Add(std::move(prof));
      continue;
    }
    if (tables.soluc.AsInteger("DIA") == 0) continue;
    own->second.push_back({tables.soluc.AsText("DIA"), tables.soluc.AsInteger("HORA"),
                           tables.soluc.AsText("ASIG"), tables.soluc.AsText("CODGRUPO"),
                           tables.soluc.AsText("TAREA"), tables.soluc.AsText("AULA")});
  }

  const Lookups lookups = ReadLookups(tables);

  std::size_t n = 1;
  for (const Teacher& teacher : teachers) {
    const std::vector<Lesson>& own = lessons.at(teacher.abrev);
    pugi::xml_node group = horarios_regulares.append_child("grupo_datos");
    group.append_attribute("seq") = ("HORARIO_REGULAR_PROFESOR_" + std::to_string(n++)).c_str();
    group.append_attribute("registros") = std::to_string(own.size()).c_str();
    AppendDato(group, "X_EMPLEADO", teacher.x_empleado);
    AppendDato(group, "F_TOMAPOS", teacher.f_tomapos);
    std::size_t k = 1;
    for (const Lesson& lesson : own) {
      WriteActivity(group, k++, lesson, lookups, fecha_inicio, fecha_fin, problems);
    }
    if (own.empty()) problems.idle_teachers.Add(teacher.abrev);
    report.activities += own.size();
  }
  report.teachers = teachers.size();

  auto& warnings = report.warnings;
  problems.slots.Report("clase", "clases", "con un día y hora que no están en DIASHORAST",
                        warnings);
  problems.units.Report("clase", "clases", "con una unidad que no está en GRUPOST", warnings);
  problems.assignments.Report("clase", "clases",
                              "sin asignación en ASIGT para su materia y unidad", warnings);
  problems.idle_teachers.Report("profesor", "profesores", "sin clases con día en SOLUC",
                                warnings);
  problems.unknown_teachers.Report("fila de SOLUC", "filas de SOLUC",
                                   "con un profesor que no está en PROFT (no se exportan)",
                                   warnings);
}

}  // namespace tha
