// The rows a lesson of SOLUC names, each read once before the lessons are written: its ASIGT row,
// its activity in ASIGNOMT, its slot in DIASHORAST, its unit in GRUPOST and its room in AULAT.
// Each row comes with the markup it gives, and with what the platform's file lacks of its keys,
// found once with the row instead of once per lesson.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "export/assignment_index.h"
#include "export/platform_check.h"
#include "export/transformar_horarios.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"

namespace tha {

// A DIASHORAST row, with the markup of the `dato` elements it gives, made when a lesson first
// finds the row and written as it is for every later one.
struct Slot {
  std::string dia;
  std::string coddiho;
  std::string horadesde;
  std::string horahasta;
  std::string day_markup;      // N_DIASEMANA, X_TRAMO
  std::string minutes_markup;  // N_HORINI, N_HORFIN
  PlatformCheck::Finding tramo = PlatformCheck::kNone;

  // Makes the markup unless a lesson made it before. A clock that does not convert fails here,
  // where a lesson of the slot is written, naming the slot's key `diho`.
  void MakeMarkup(const MarkupWriter& out, std::string_view diho);
};

// A GRUPOST row, as the markup it gives: X_UNIDAD, and X_OFERTAMATRIG with an empty
// X_MATERIAOMG for a lesson of the unit that no ASIGT row names (none when GRUPOST, written by
// another program, has no CLAVECURSO).
struct Unit {
  std::string clave;
  std::string clavecurso;
  std::string unit_markup;
  std::string course_markup;
  PlatformCheck::Finding unidad = PlatformCheck::kNone;     // X_UNIDAD
  PlatformCheck::Finding in_course = PlatformCheck::kNone;  // X_UNIDAD with its own CLAVECURSO
};

// An AULAT row: the platform's room code, when the import kept one.
struct Room {
  std::string depcentro;
  PlatformCheck::Finding dependencia = PlatformCheck::kNone;  // of the code written
};

// An ASIGNOMT row: the activity key, and whether the row is an activity (ESTAREA).
struct Activity {
  std::string codtarea;
  bool estarea = false;
  PlatformCheck::Finding actividad = PlatformCheck::kNone;
};

// What the platform's file lacks of an ASIGT row's keys.
struct AssignmentFindings {
  PlatformCheck::Finding subject = PlatformCheck::kNone;         // X_OFERTAMATRIG, X_MATERIAOMG
  PlatformCheck::Finding unit_in_course = PlatformCheck::kNone;  // X_UNIDAD, X_OFERTAMATRIG
};

// Keys looked up by a view, so that a lesson's texts need no copy; the first value of a key stays.
template <typename Value>
using TextMap = TextKeyedList<Value, HashText>;

// Each map keeps, for a key, the first row in record order (TryEmplace never replaces), which is
// the row a walk from the first record would stop at.
struct LessonLookups {
  explicit LessonLookups(AssignmentIndex index) : asignaciones(std::move(index)) {}

  // Reads the tables, GRUPOST first: an assignment's unit is looked up as its row is read.
  static LessonLookups Read(HorariosTables& tables, const MarkupWriter& out,
                            PlatformCheck& check);

  // What the file lacks of the keys of an ASIGT row found in `asignaciones`, or nothing.
  const AssignmentFindings* FindingsOf(std::uint32_t assignment) const {
    if (assignment_findings.empty()) return nullptr;
    const auto found = assignment_findings.find(assignment);
    return found == assignment_findings.end() ? nullptr : &found->second;
  }

  AssignmentIndex asignaciones;  // ASIGT CASIG, CGRUP
  // Only the few rows with keys the file lacks, by their place in the index.
  std::unordered_map<std::uint32_t, AssignmentFindings> assignment_findings;
  TextMap<Activity> codtareas;    // ASIGNOMT COD
  TextMap<Slot> tramos;           // DIASHORAST DIHO
  TextMap<Unit> unidades;         // GRUPOST ABREV
  TextMap<Room> dependencias;     // AULAT ABREV
};

}  // namespace tha
