// Horadex's working tables: each one's name, file, the main window's component that opens it and
// its fields in the order Horadex reads them.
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

struct WorkingTable {
  std::string_view name;  // as messages and reports name it: "PROFT"
  std::string_view file;  // "PROFT.DBF"
  // The main window's component that opens it: a table-layer error carries this name before its
  // own text ("wwTableSoluc: ..."). Empty for the tables only the import's steps open.
  std::string_view component;
  // Its fields, for the tables the import creates; null for those it only reads.
  const std::vector<dbase::FieldSpec>& (*field_list)() = nullptr;

  const std::vector<dbase::FieldSpec>& Fields() const { return field_list(); }
};

inline constexpr WorkingTable kAsignomt{"ASIGNOMT", "ASIGNOMT.DBF", "wwTableNomAsg", Asignomt};
inline constexpr WorkingTable kProft{"PROFT", "PROFT.DBF", "wwTableProfesor", Proft};
inline constexpr WorkingTable kAulat{"AULAT", "AULAT.DBF", "wwTableAulas", Aulat};
inline constexpr WorkingTable kCursost{"CURSOST", "CURSOST.DBF", "wwTableCursos", Cursost};
inline constexpr WorkingTable kGrupost{"GRUPOST", "GRUPOST.DBF", "wwTableGrupos", Grupost};
inline constexpr WorkingTable kAsigt{"ASIGT", "ASIGT.DBF", "wwTableAsig", Asigt};
inline constexpr WorkingTable kDiashorast{"DIASHORAST", "DIASHORAST.DBF", "wwTableTramos",
                                          Diashorast};
inline constexpr WorkingTable kDiashorast2{"DIASHORAST2", "DIASHORAST2.DBF", "", Diashorast2};
inline constexpr WorkingTable kPeriodos{"PERIODOS", "PERIODOS.DBF", "", Periodos};
// Horadex writes the solved timetable; the level table comes with the program or the platform.
inline constexpr WorkingTable kSoluc{"SOLUC", "SOLUC.DBF", "wwTableSoluc"};
inline constexpr WorkingTable kNivelex{"NIVELEX", "NIVELEX.dbf", "wwTableNIVELEX"};

// The example level table installed with the program marks every row in its field NOTA with this
// text: it is invented, and a school must put the platform provider's table in its place.
inline constexpr std::string_view kExampleLevelNote = "EJEMPLO INVENTADO, NO ES UNA TABLA OFICIAL";

// The index of DIASHORAST2.
inline const dbase::IndexSpec kOrdenIndex{"ORDEN", "ORDEN"};

// Every table an import writes, in the order it writes them.
inline constexpr const WorkingTable* kImportTables[] = {
    &kAsignomt, &kProft, &kAulat, &kCursost, &kGrupost, &kAsigt, &kDiashorast, &kDiashorast2,
    &kPeriodos};

}  // namespace tha::tables
