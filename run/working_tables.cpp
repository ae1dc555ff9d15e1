/*
 * Lays down the columns of the working tables, one function per table, each returning its fields
 * in the order the table is created with. Small helpers fix the kind and the widths, so a list
 * states only names and text widths. Each list is a function-local static, built at the first call
 * and kept until the program ends, so the returned reference stays valid and callers share one
 * copy. The WorkingTable constants hold these functions by pointer, which lets them be constexpr
 * while the lists are built later.
 */
#include "run/working_tables.h"

namespace tha::tables {

using dbase::FieldKind;
using dbase::FieldSpec;

namespace {
FieldSpec Text(const char* name, int width) { return {name, FieldKind::kText, width, 0}; }
FieldSpec Integer(const char* name) { return {name, FieldKind::kInteger, 11, 0}; }
FieldSpec Float(const char* name) { return {name, FieldKind::kFloat, 19, 4}; }
FieldSpec Logical(const char* name) { return {name, FieldKind::kLogical, 1, 0}; }
}  // namespace

const std::vector<FieldSpec>& Asignomt() {
  static const std::vector<FieldSpec> fields{Text("COD", 4),      Text("CODLARGO", 8),
                                             Text("NOMBRE", 40),  Text("MATERIA", 8),
                                             Text("CODTAREA", 12), Logical("ESTAREA")};
  return fields;
}

const std::vector<FieldSpec>& Proft() {
  static const std::vector<FieldSpec> fields{Text("ABREV", 4),      Text("NOMBRE", 40),
                                             Text("DEPART", 40),    Integer("DNI"),
                                             Text("X_EMPLEADO", 10), Text("F_TOMAPOS", 10)};
  return fields;
}

// DEPCENTRO keeps the platform's room code, so that the export can hand it back.
const std::vector<FieldSpec>& Aulat() {
  static const std::vector<FieldSpec> fields{Text("ABREV", 4), Text("NOMBRE", 40),
                                             Text("EDIFICIO", 1), Integer("MAXALUM"),
                                             Text("DEPCENTRO", 10)};
  return fields;
}

const std::vector<FieldSpec>& Cursost() {
  static const std::vector<FieldSpec> fields{Text("ABREV", 3), Text("TURNO", 1),
                                             Text("NIVEL", 5), Text("CURSO", 3),
                                             Text("CLAVE", 10), Text("ESTUD", 40)};
  return fields;
}

const std::vector<FieldSpec>& Grupost() {
  static const std::vector<FieldSpec> fields{
      Text("ABREV", 4), Text("TURNO", 1),  Text("NIVEL", 5),       Text("CURSO", 3),
      Text("GRUPO", 2), Text("CLAVE", 10), Text("CLAVECURSO", 10), Text("DESCRIP", 40)};
  return fields;
}

const std::vector<FieldSpec>& Asigt() {
  // CASIG, CPROF, CGRUP and CAULA are 4 wide, like COD in ASIGNOMT and ABREV in PROFT, GRUPOST and
  // AULAT; TURNO, NIVEL, CURSO, GRUPO and CLAVECURSO likewise agree with GRUPOST. Widening a code
  // in one table alone would end that match.
  static const std::vector<FieldSpec> fields{
      Text("CASIG", 4),     Text("CPROF", 4),  Text("CGRUP", 4),       Text("CAULA", 4),
      Text("TURNO", 1),     Text("NIVEL", 5),  Text("CURSO", 3),       Text("GRUPO", 2),
      Float("HORAS"),       Text("SESIONES", 20), Text("CLAVE", 10),   Text("CLAVECURSO", 10),
      Text("CTAREA", 4)};
  return fields;
}

const std::vector<FieldSpec>& Diashorast() {
  static const std::vector<FieldSpec> fields{
      Text("DIHO", 10),     Text("CODDIHO", 10),  Text("DIA", 20),      Text("TEXTODIA", 20),
      Text("HORA", 8),      Text("TEXTOHOR", 15), Text("HORADESDE", 8), Text("HORAHASTA", 8),
      Text("MINUTOS", 8)};
  return fields;
}

const std::vector<FieldSpec>& Diashorast2() {
  static const std::vector<FieldSpec> fields = [] {
    // Starts from a copy, so a field added to Diashorast() appears here too and ORDEN stays last,
    // while DIASHORAST itself never gains it.
    std::vector<FieldSpec> f = Diashorast();
    f.push_back(Integer("ORDEN"));
    return f;
  }();
  return fields;
}

const std::vector<FieldSpec>& Periodos() {
  static const std::vector<FieldSpec> fields{Text("CJORNADA", 10), Text("JORNADA", 40),
                                             Text("FECINI", 10), Text("FECFIN", 10)};
  return fields;
}

}  // namespace tha::tables
