// The frame of the written exchange document: the loaded content goes, a new SERVICIO root with
// the academic year and the group that will hold the teacher timetables takes its place.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include <pugixml.hpp>

#include "exchange/exchange_document.h"

namespace tha {

// The text of the first child of "/SERVICIO/BLOQUE_DATOS", untrimmed, as Windows-1252, cut to five
// characters; when that child is the group with seq "ANNO_ACADEMICO" and holds exactly one direct
// `dato` named "C_ANNO", the text of that field instead. Throws ExchangeError naming `file` when
// the document lacks that node or the node has no child.
std::string AcademicYear(const ExchangeDocument& document, const std::string& file);

// "dd/mm/yyyy hh:mm:ss" in local time, 24 hours.
std::string FechaText(std::time_t when);

// Removes the loaded root with everything under it (other top-level nodes, such as the XML
// declaration, stay), appends the new SERVICIO root with BLOQUE_DATOS, the ANNO_ACADEMICO group and
// the HORARIOS_REGULARES group with `registros` = `teachers`, and returns that last group.
// `academic_year` is Windows-1252.
pugi::xml_node BuildDocumentFrame(ExchangeDocument& document, const std::string& academic_year,
                                  std::size_t teachers, const std::string& fecha);

}  // namespace tha
