// Horadex's working tables: their fields in the order Horadex reads them, and the main window's
// table components through which the runs open them.
#pragma once

#include <string_view>
#include <vector>

#include "formats/dbase.h"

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

// The index of DIASHORAST2.
inline const dbase::IndexSpec kOrdenIndex{"ORDEN", "ORDEN"};

// The main window's table components: the name an error carries, and the table file.
struct Component {
  std::string_view name;
  std::string_view file;
};
inline constexpr Component kNomAsg{"wwTableNomAsg", "ASIGNOMT.DBF"};
inline constexpr Component kProfesor{"wwTableProfesor", "PROFT.DBF"};
inline constexpr Component kTramos{"wwTableTramos", "DIASHORAST.DBF"};
inline constexpr Component kAulas{"wwTableAulas", "AULAT.DBF"};
inline constexpr Component kGrupos{"wwTableGrupos", "GRUPOST.DBF"};
inline constexpr Component kAsig{"wwTableAsig", "ASIGT.DBF"};
inline constexpr Component kSoluc{"wwTableSoluc", "SOLUC.DBF"};
inline constexpr Component kCursos{"wwTableCursos", "CURSOST.DBF"};
inline constexpr Component kNivelex{"wwTableNIVELEX", "NIVELEX.dbf"};

// Every table an import writes, in the order it writes them (the base names, without ".DBF").
inline constexpr std::string_view kImportTables[] = {
    "ASIGNOMT", "PROFT", "AULAT", "CURSOST", "GRUPOST", "ASIGT", "DIASHORAST", "DIASHORAST2",
    "PERIODOS"};

}  // namespace tha::tables
