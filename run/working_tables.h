// Horadex's working tables: their fields in the order Horadex reads them.
#pragma once

#include <string_view>
#include <vector>

#include "dbase/dbase.h"

namespace tha::tables {

// Field lists, in creation order.
const std::vector<dbase::FieldSpec>& Asignomt();
const std::vector<dbase::FieldSpec>& Proft();
const std::vector<dbase::FieldSpec>& Aulat();
const std::vector<dbase::FieldSpec>& Cursost();
const std::vector<dbase::FieldSpec>& Grupost();
const std::vector<dbase::FieldSpec>& Asigt();
const std::vector<dbase::FieldSpec>& Diashorast();
const std::vector<dbase::FieldSpec>& Diashorast2();  // DIASHORAST's fields, then ORDEN
const std::vector<dbase::FieldSpec>& Periodos();

// The example level table installed with the program marks every row in its field NOTA with this
// text: it is invented, and a school must put the platform provider's table in its place.
inline constexpr std::string_view kExampleLevelNote = "EJEMPLO INVENTADO, NO ES UNA TABLA OFICIAL";

// The index of DIASHORAST2.
inline const dbase::IndexSpec kOrdenIndex{"ORDEN", "ORDEN"};

// Every table an import writes, in the order it writes them (the base names, without ".DBF").
inline constexpr std::string_view kImportTables[] = {
    "ASIGNOMT", "PROFT", "AULAT", "CURSOST", "GRUPOST", "ASIGT", "DIASHORAST", "DIASHORAST2",
    "PERIODOS"};

}  // namespace tha::tables
