// The sections of the platform's file that the import reads: where their records are, and the
// fields its steps read, each named by its position in the usual order.
#pragma once

#include <cstddef>
#include <string_view>

#include "exchange/sections.h"

namespace tha::sections {

// Each section's kKey: the fields that together name one record, as the platform keys it.

// MATERIAS: a subject a course offers.
namespace materia {
enum : std::size_t { kCurso, kClave, kNombre };
inline constexpr std::string_view kNames[] = {"X_OFERTAMATRIG", "X_MATERIAOMG", "D_MATERIAC"};
inline constexpr std::size_t kKey[] = {kCurso, kClave};
}  // namespace materia

// ACTIVIDADES: a duty that is not a subject; the first field is not read.
namespace actividad {
enum : std::size_t { kClave = 1, kNombre };
inline constexpr std::string_view kNames[] = {"", "X_ACTIVIDAD", "D_ACTIVIDAD"};
inline constexpr std::size_t kKey[] = {kClave};
}  // namespace actividad

// EMPLEADOS: a teacher.
namespace empleado {
enum : std::size_t { kClave, kTomaPosesion, kPuesto, kApellido1, kApellido2, kNombre };
inline constexpr std::string_view kNames[] = {"X_EMPLEADO", "F_TOMAPOS", "D_PUESTO",
                                              "APELLIDO1",  "APELLIDO2", "NOMBRE"};
inline constexpr std::size_t kKey[] = {kClave, kTomaPosesion};
}  // namespace empleado

// DEPENDENCIAS: a room.
namespace dependencia {
enum : std::size_t { kClave, kNombre };
inline constexpr std::string_view kNames[] = {"X_DEPENDENCIA", "D_DEPENDENCIA"};
inline constexpr std::size_t kKey[] = {kClave};
}  // namespace dependencia

// CURSOS_DEL_CENTRO: a course the school offers.
namespace curso {
enum : std::size_t { kClave, kNombre };
inline constexpr std::string_view kNames[] = {"X_OFERTAMATRIG", "D_OFERTAMATRIG"};
inline constexpr std::size_t kKey[] = {kClave};
}  // namespace curso

// UNIDADES: a class group of a course.
namespace unidad {
enum : std::size_t { kClave, kNombre, kCurso };
inline constexpr std::string_view kNames[] = {"X_UNIDAD", "T_NOMBRE", "X_OFERTAMATRIG"};
inline constexpr std::size_t kKey[] = {kClave, kCurso};
}  // namespace unidad

// JORNADAS_ESCOLARES: a school-day template.
namespace jornada {
enum : std::size_t { kClave, kNombre, kInicio, kFin };
inline constexpr std::string_view kNames[] = {"X_PLAJORESCCEN", "C_NOMBRE", "F_INIHORREG",
                                              "F_FINHORREG"};
inline constexpr std::size_t kKey[] = {kClave};
}  // namespace jornada

// TRAMOS_HORARIOS: a time slot of a template.
namespace tramo {
enum : std::size_t { kClave, kTexto, kInicio, kFin, kJornada };
inline constexpr std::string_view kNames[] = {"X_TRAMO", "T_HORCEN", "N_INICIO", "N_FIN",
                                              "X_PLAJORESCCEN"};
inline constexpr std::size_t kKey[] = {kClave};
}  // namespace tramo

inline constexpr Section kMaterias{
    "MATERIAS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"MATERIAS\"]/grupo_datos",
    materia::kNames, materia::kKey};
inline constexpr Section kActividades{
    "ACTIVIDADES", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"ACTIVIDADES\"]/grupo_datos",
    actividad::kNames, actividad::kKey};
inline constexpr Section kEmpleados{
    "EMPLEADOS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"EMPLEADOS\"]/grupo_datos",
    empleado::kNames, empleado::kKey};
inline constexpr Section kDependencias{
    "DEPENDENCIAS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"DEPENDENCIAS\"]/grupo_datos",
    dependencia::kNames, dependencia::kKey};
inline constexpr Section kCursos{
    "CURSOS_DEL_CENTRO",
    "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"CURSOS_DEL_CENTRO\"]/grupo_datos", curso::kNames,
    curso::kKey};
inline constexpr Section kUnidades{
    "UNIDADES", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"UNIDADES\"]/grupo_datos",
    unidad::kNames, unidad::kKey};
// The template dialog offers every template and slot record.
inline constexpr Section kJornadas{
    "JORNADAS_ESCOLARES",
    "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"JORNADAS_ESCOLARES\"]/grupo_datos",
    jornada::kNames, jornada::kKey, true};
inline constexpr Section kTramos{
    "TRAMOS_HORARIOS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"TRAMOS_HORARIOS\"]/grupo_datos",
    tramo::kNames, tramo::kKey, true};

// Every section the import reads, in the order the steps read them.
inline constexpr const Section* kAll[] = {&kMaterias, &kActividades, &kEmpleados, &kDependencias,
                                          &kCursos,   &kUnidades,    &kJornadas,  &kTramos};

// The arrangement by name reads at most kMostFieldsRead fields of a record, each name once.
constexpr bool FitsArrangement() {
  for (const Section* section : kAll) {
    const auto names = section->field_names;
    if (names.size() > kMostFieldsRead) return false;
    for (std::size_t p = 0; p < names.size(); ++p) {
      for (std::size_t q = p + 1; q < names.size(); ++q) {
        if (!names[p].empty() && names[p] == names[q]) return false;
      }
    }
  }
  return true;
}
static_assert(FitsArrangement());

}  // namespace tha::sections
