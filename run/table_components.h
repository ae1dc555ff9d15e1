// The names under which the runs open the tables, as the main window's table components are
// called: a table-layer error carries this name before its own text ("wwTableSoluc: ...").
#pragma once

#include <string_view>

namespace tha::tables {

// A component: the name an error carries, and the table file.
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

}  // namespace tha::tables
