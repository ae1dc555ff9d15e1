// The markup of the export's teacher groups and of their activity groups ("ACTIVIDAD_k"): the
// `dato` elements, each made once as an ElementStart, and what every activity of a run writes the
// same, made once per run and copied into each group.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/document_stream.h"

namespace tha {

ElementStart Dato(std::string_view name);

// The `dato` elements of a teacher group and of an activity, in the order they are written.
inline const ElementStart kXEmpleado = Dato("X_EMPLEADO");
inline const ElementStart kFTomapos = Dato("F_TOMAPOS");
inline const ElementStart kNDiasemana = Dato("N_DIASEMANA");
inline const ElementStart kXTramo = Dato("X_TRAMO");
inline const ElementStart kXDependencia = Dato("X_DEPENDENCIA");
inline const ElementStart kXUnidad = Dato("X_UNIDAD");
inline const ElementStart kXOfertamatrig = Dato("X_OFERTAMATRIG");
inline const ElementStart kXMateriaomg = Dato("X_MATERIAOMG");
inline const ElementStart kFInicio = Dato("F_INICIO");
inline const ElementStart kFFin = Dato("F_FIN");
inline const ElementStart kNHorini = Dato("N_HORINI");
inline const ElementStart kNHorfin = Dato("N_HORFIN");
inline const ElementStart kXActividad = Dato("X_ACTIVIDAD");

// The markup of `dato` elements with their texts (Windows-1252), in this order.
std::string DatoMarkup(
    const MarkupWriter& out,
    std::initializer_list<std::pair<const ElementStart&, std::string_view>> datos);

// An activity group is always the same elements in the same order: its parts are markup made
// once (for the run, or for the slot, unit or assignment the lesson names) or a lesson's text.
struct ActivityParts {
  const std::string* day;       // N_DIASEMANA, X_TRAMO
  std::string_view room;        // X_DEPENDENCIA's text
  const std::string* unit;      // X_UNIDAD
  std::string_view assignment;  // X_OFERTAMATRIG, X_MATERIAOMG
  const std::string* minutes;   // N_HORINI, N_HORFIN
  std::string_view actividad;   // X_ACTIVIDAD's text
};

class ActivityMarkup {
 public:
  // The period's dates (Windows-1252) go into every activity.
  ActivityMarkup(const MarkupWriter& out, const std::string& fecha_inicio,
                 const std::string& fecha_fin);

  // The group "ACTIVIDAD_k", made whole straight into the writer's markup.
  void Write(MarkupWriter& out, std::size_t k, const ActivityParts& parts) const;

  const std::string no_slot_day;      // N_DIASEMANA, X_TRAMO of a lesson whose slot is missing
  const std::string no_slot_minutes;  // N_HORINI, N_HORFIN of an empty clock
  const std::string no_unit;          // X_UNIDAD
  const std::string no_assignment;    // X_OFERTAMATRIG, X_MATERIAOMG

 private:
  const std::string dates_;  // F_INICIO, F_FIN
};

}  // namespace tha
