// Small exchange documents holding only school-day templates and their slots, for the template
// dialog's tests.
#pragma once

#include <initializer_list>
#include <string>

namespace tha::test {

// A record whose `dato` fields hold `fields` in order, without their usual names.
inline std::string Record(std::initializer_list<const char*> fields) {
  std::string record = "<grupo_datos>";
  for (const char* field : fields) {
    record += std::string("<dato nombre_dato=\"X\">") + field + "</dato>";
  }
  return record + "</grupo_datos>";
}

// A UTF-8 document with these JORNADAS_ESCOLARES and TRAMOS_HORARIOS records.
inline std::string Document(const std::string& templates, const std::string& slot_list) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO><BLOQUE_DATOS>"
         "<grupo_datos seq=\"JORNADAS_ESCOLARES\">" + templates + "</grupo_datos>"
         "<grupo_datos seq=\"TRAMOS_HORARIOS\">" + slot_list + "</grupo_datos>"
         "</BLOQUE_DATOS></SERVICIO>";
}

}  // namespace tha::test
