// The sections the import reads, and how a record's fields are found in them: by their
// `nombre_dato` when the record names each field the steps read exactly once, by their position
// otherwise. A field the position would take that carries the name of another field read there is
// refused: the platform's regional variants order fields differently, and a guess there would
// quietly put a subject's name where its key belongs.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_document.h"

namespace tha {

struct Section {
  std::string_view name;  // the section's `seq`, as messages name it
  std::string_view path;  // the location path of its records
  // The names of the fields the steps read, at the position each has in the usual order; empty
  // where no step reads a field.
  std::span<const std::string_view> field_names;
  // Whether some step reads every record, whatever its number of fields (the template dialog);
  // otherwise the steps read only the records with two fields or more.
  bool every_record_read = false;
};

namespace sections {
namespace names {
inline constexpr std::string_view kMaterias[] = {"X_OFERTAMATRIG", "X_MATERIAOMG", "D_MATERIAC"};
inline constexpr std::string_view kActividades[] = {"", "X_ACTIVIDAD", "D_ACTIVIDAD"};
inline constexpr std::string_view kEmpleados[] = {"X_EMPLEADO", "F_TOMAPOS", "D_PUESTO",
                                                  "APELLIDO1",  "APELLIDO2", "NOMBRE"};
inline constexpr std::string_view kDependencias[] = {"X_DEPENDENCIA", "D_DEPENDENCIA"};
inline constexpr std::string_view kCursos[] = {"X_OFERTAMATRIG", "D_OFERTAMATRIG"};
inline constexpr std::string_view kUnidades[] = {"X_UNIDAD", "T_NOMBRE", "X_OFERTAMATRIG"};
inline constexpr std::string_view kJornadas[] = {"X_PLAJORESCCEN", "C_NOMBRE", "F_INIHORREG",
                                                 "F_FINHORREG"};
inline constexpr std::string_view kTramos[] = {"X_TRAMO", "T_HORCEN", "N_INICIO", "N_FIN",
                                               "X_PLAJORESCCEN"};
}  // namespace names

inline constexpr Section kMaterias{
    "MATERIAS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"MATERIAS\"]/grupo_datos",
    names::kMaterias};
inline constexpr Section kActividades{
    "ACTIVIDADES", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"ACTIVIDADES\"]/grupo_datos",
    names::kActividades};
inline constexpr Section kEmpleados{
    "EMPLEADOS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"EMPLEADOS\"]/grupo_datos",
    names::kEmpleados};
inline constexpr Section kDependencias{
    "DEPENDENCIAS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"DEPENDENCIAS\"]/grupo_datos",
    names::kDependencias};
inline constexpr Section kCursos{
    "CURSOS_DEL_CENTRO",
    "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"CURSOS_DEL_CENTRO\"]/grupo_datos", names::kCursos};
inline constexpr Section kUnidades{
    "UNIDADES", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"UNIDADES\"]/grupo_datos",
    names::kUnidades};
// The template dialog offers every template and slot record.
inline constexpr Section kJornadas{
    "JORNADAS_ESCOLARES",
    "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"JORNADAS_ESCOLARES\"]/grupo_datos",
    names::kJornadas, true};
inline constexpr Section kTramos{
    "TRAMOS_HORARIOS", "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"TRAMOS_HORARIOS\"]/grupo_datos",
    names::kTramos, true};

// Every section the import reads, in the order the steps read them.
inline constexpr const Section* kAll[] = {&kMaterias, &kActividades, &kEmpleados, &kDependencias,
                                          &kCursos,   &kUnidades,    &kJornadas,  &kTramos};
}  // namespace sections

// How a record's fields were found.
enum class FieldOrder {
  kByPosition,       // the names are missing, incomplete or unknown: read as they stand
  kByName,           // named, and in the usual order
  kByNameReordered,  // named, in another order
};

// A name in a place where another field of the section is expected, without the full set of names
// that would say where each field is. what() (UTF-8) names the section, the record and the order of
// the names found.
class FieldOrderError : public ExchangeError {
 public:
  using ExchangeError::ExchangeError;
};

// Arranges a record's `dato` children as the steps read them: position p then holds the field the
// section's steps read at p (found by its name when the record names them all once, and then
// FieldText(fields, p) reads it; positions no step reads hold no node). `record_number` counts the
// section's records from 1, for the error. Throws FieldOrderError.
void ArrangeSectionFields(const Section& section, NodeList& fields, std::size_t record_number,
                          FieldOrder* order = nullptr);

// The records of a section, in document order; empty when the section does not occur.
inline NodeList SectionRecords(const ExchangeDocument& document, const Section& section) {
  return SectionRecords(document, section.path);
}

// The fields of every record of a section that its steps read (all of them, or those that pass the
// record test), in document order, as ArrangeSectionFields gives them.
std::vector<NodeList> ReadSectionFields(const ExchangeDocument& document, const Section& section);

// Checks every record the steps will read, before any of them runs, and returns the names of the
// sections read by name in an order other than the usual one. Throws FieldOrderError.
std::vector<std::string_view> CheckSectionFields(const ExchangeDocument& document);

}  // namespace tha
