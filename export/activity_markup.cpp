/*
 * Builds activity groups by joining ready-made markup with the few texts that vary by lesson. The
 * constructor prepares the run's constant pieces through DatoMarkup, and Write then appends them
 * in a fixed order.
 */
#include "export/activity_markup.h"

#include <charconv>

#include "export/transformar_horarios.h"

namespace tha {

ElementStart Dato(std::string_view name) { return ElementStart("dato", "nombre_dato", name); }

std::string DatoMarkup(
    const MarkupWriter& out,
    std::initializer_list<std::pair<const ElementStart&, std::string_view>> datos) {
  std::string markup;
  // An empty text is passed on like the others, not skipped; the no_ members are made that way.
  for (const auto& [dato, cp1252] : datos) out.AppendTextElement(markup, dato, cp1252);
  return markup;
}

ActivityMarkup::ActivityMarkup(const MarkupWriter& out, const std::string& fecha_inicio,
                               const std::string& fecha_fin)
    : no_slot_day(DatoMarkup(out, {{kNDiasemana, ""}, {kXTramo, ""}})),
      no_slot_minutes(
          DatoMarkup(out, {{kNHorini, ClockToMinutes("")}, {kNHorfin, ClockToMinutes("")}})),
      no_unit(DatoMarkup(out, {{kXUnidad, ""}})),
      no_assignment(DatoMarkup(out, {{kXOfertamatrig, ""}, {kXMateriaomg, ""}})),
      dates_(DatoMarkup(out, {{kFInicio, fecha_inicio}, {kFFin, fecha_fin}})) {}

// The day, unit and minutes pointers are dereferenced unchecked, so a caller without one passes
// the matching no_ member, not null.
void ActivityMarkup::Write(MarkupWriter& out, std::size_t k, const ActivityParts& parts) const {
  out.MarkupMadeBy([&](std::string& markup) {
    // A 64-bit k has at most 20 digits, so 24 characters suffice and the result's error code goes
    // unread; k = 12 gives "ACTIVIDAD_12".
    char digits[24];
    markup += "<grupo_datos seq=\"ACTIVIDAD_";
    markup.append(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
    markup += "\">";
    markup += *parts.day;
    out.AppendTextElement(markup, kXDependencia, parts.room);
    markup += *parts.unit;
    markup += parts.assignment;
    markup += dates_;
    markup += *parts.minutes;
    out.AppendTextElement(markup, kXActividad, parts.actividad);
    markup += "</grupo_datos>";
  });
}

}  // namespace tha
