// What the export tests share: the working tables of a small school written through the table
// layer, a solved timetable SOLUC written by python3-dbf as the timetable product would (through
// the table layer where the test program cannot run Python), and an exchange file to export from.
#pragma once

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_run.h"
#include "dbase/dbase.h"
#include "text/text_encoding.h"
#include "run/working_tables.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {

// One row: field name and value (UTF-8 text; "T"/"F" for a logical field).
using TableRow = std::vector<std::pair<std::string, std::string>>;

inline void WriteTable(const std::filesystem::path& directory, const std::string& name,
                       const std::vector<dbase::FieldSpec>& fields,
                       const std::vector<TableRow>& rows) {
  dbase::CreateTable(directory, name, fields);
  dbase::Table table(directory, name + ".DBF");
  table.Open(dbase::OpenMode::kExclusive);
  for (const TableRow& row : rows) {
    table.Append();
    for (const auto& [field, value] : row) {
      bool logical = false;
      for (const dbase::FieldSpec& spec : fields) {
        if (spec.name == field) logical = spec.kind == dbase::FieldKind::kLogical;
      }
      if (logical) {
        table.SetLogical(field, value == "T");
      } else {
        table.SetText(field, Utf8ToCp1252(value));
      }
    }
    table.Post();
  }
  table.Close();
}

// The school's tables apart from SOLUC and PERIODOS. Every lookup has a later duplicate that must
// never win, and AULAT keeps the platform's room code in DEPCENTRO as the import leaves it.
inline void WriteSchoolTables(const std::filesystem::path& directory) {
  WriteTable(directory, "PROFT", tables::Proft(),
             {{{"ABREV", "GLA"}, {"NOMBRE", "García López, Ana"}, {"X_EMPLEADO", "E1001"},
               {"F_TOMAPOS", "01/09/2020"}},
              {{"ABREV", "O'N"}, {"NOMBRE", "O'Neill Ruiz, Juan"}, {"X_EMPLEADO", "E1002"},
               {"F_TOMAPOS", "15/09/2021"}},
              {{"ABREV", "PJ"}, {"NOMBRE", "Pérez , Juan"}, {"X_EMPLEADO", "E1003"}},
              {{"ABREV", "gla"}, {"NOMBRE", "gil lara, ana"}, {"X_EMPLEADO", "E1004"},
               {"F_TOMAPOS", "01/10/2022"}}});
  WriteTable(directory, "GRUPOST", tables::Grupost(),
             {{{"ABREV", "1A"}, {"CLAVE", "U100"}, {"CLAVECURSO", "C10"}},
              {{"ABREV", "1B"}, {"CLAVE", "U101"}, {"CLAVECURSO", "C11"}},
              {{"ABREV", "1A"}, {"CLAVE", "DUP"}, {"CLAVECURSO", "DUP"}}});
  WriteTable(directory, "CURSOST", tables::Cursost(), {{{"CLAVE", "C10"}}, {{"CLAVE", "C11"}}});
  WriteTable(directory, "AULAT", tables::Aulat(),
             {{{"ABREV", "A12"}, {"NOMBRE", "Aula 12"}, {"DEPCENTRO", "A12"}},
              {{"ABREV", "a11"}, {"NOMBRE", "aula 12"}, {"DEPCENTRO", "a12"}},
              {{"ABREV", "LAB"}, {"NOMBRE", "Laboratorio"}},
              {{"ABREV", "a11"}, {"NOMBRE", "aula 11"}, {"DEPCENTRO", "DUP"}}});
  WriteTable(directory, "ASIGNOMT", tables::Asignomt(),
             {{{"COD", "MAT"}, {"NOMBRE", "Matemáticas"}, {"ESTAREA", "F"}},
              {{"COD", "LEN"}, {"NOMBRE", "Lengua"}, {"CODTAREA", "LX"}, {"ESTAREA", "F"}},
              {{"COD", "G1"}, {"NOMBRE", "Guardia"}, {"CODTAREA", "1000017"}, {"ESTAREA", "T"}},
              {{"COD", "MAT"}, {"NOMBRE", "Matemáticas"}, {"CODTAREA", "DUP"}}});
  std::vector<TableRow> slots;
  for (const char* day : {"1", "2", "3"}) {
    const std::string d = day;
    slots.push_back({{"DIHO", d + "1"}, {"CODDIHO", "101"}, {"DIA", d}, {"HORA", "1"},
                     {"TEXTOHOR", "Primera"}, {"HORADESDE", "08:00"}, {"HORAHASTA", "08:55"},
                     {"MINUTOS", "55"}});
    slots.push_back({{"DIHO", d + "2"}, {"CODDIHO", "102"}, {"DIA", d}, {"HORA", "2"},
                     {"TEXTOHOR", "Segunda"}, {"HORADESDE", "08:55"}, {"HORAHASTA", "09:50"},
                     {"MINUTOS", "55"}});
    slots.push_back({{"DIHO", d + "12"}, {"CODDIHO", "112"}, {"DIA", d}, {"HORA", "12"},
                     {"TEXTOHOR", "Tarde"}, {"HORADESDE", "14:10"}, {"HORAHASTA", "15:05"},
                     {"MINUTOS", "55"}});
  }
  slots.push_back({{"DIHO", "11"}, {"CODDIHO", "DUP"}, {"DIA", "9"}, {"HORADESDE", "00:00"},
                   {"HORAHASTA", "00:00"}});
  WriteTable(directory, "DIASHORAST", tables::Diashorast(), slots);
  WriteTable(directory, "ASIGT", tables::Asigt(),
             {{{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "M01"}, {"CLAVECURSO", "C10"}},
              {{"CASIG", "LEN"}, {"CGRUP", "1B"}, {"CLAVE", "L01"}, {"CLAVECURSO", "C11"}},
              {{"CASIG", "MAT"}, {"CGRUP", "1A"}, {"CLAVE", "DUP"}, {"CLAVECURSO", "DUP"}},
              {{"CASIG", "LEN"}, {"CGRUP", "1A"}, {"CLAVE", "L02"}, {"CLAVECURSO", "C10"}}});
}

inline void WritePeriodos(const std::filesystem::path& directory, bool with_row = true) {
  std::vector<TableRow> rows;
  if (with_row) {
    rows.push_back({{"CJORNADA", "J1"}, {"JORNADA", "Jornada ordinaria"},
                    {"FECINI", "15/09/2026"}, {"FECFIN", "22/06/2027"}});
  }
  WriteTable(directory, "PERIODOS", tables::Periodos(), rows);
}

// The lessons as the timetable product leaves them: PROF, DIA, HORA, ASIG, CODGRUPO, TAREA, AULA
// and two fields of its own; null is a blank field.
inline const char* kSolucRows = R"([
  ["GLA", 1, 1, "MAT", "1A", "", "A12", 1, "M"],
  ["O'N", 1, 12, "LEN", "1B", "", "a11", 2, "M"],
  ["GLA", 0, 3, "MAT", "1A", "", "A12", 3, "M"],
  ["GLA", 2, 3, "MAT", "1A", "", "", 4, "T"],
  ["ZZZ", 1, 2, "MAT", "1A", "", "", 5, ""],
  ["GLA", null, 1, "MAT", "1A", "", "", 6, ""],
  ["O'N", 1, 2, "G1", "1X", "", "LAB", 7, "T"],
  ["GLA", 3, 12, "LEN", "1A", "T99", "Ñ1", 8, "T"]
])";

// How SOLUC's DIA and HORA are stored: the product's numeric fields, or text.
inline const char* kNumericDayAndSlot = "DIA N(1,0); HORA N(2,0)";
inline const char* kTextDayAndSlot = "DIA C(1); HORA C(2)";

// A value of a row in kSolucRows' JSON: text, a whole number or null.
struct SolucValue {
  enum class Kind { kNull, kText, kNumber } kind = Kind::kNull;
  std::string text;  // UTF-8
  double number = 0;
};

// The rows of kSolucRows' JSON: arrays of strings without escapes, whole numbers and null.
inline std::vector<std::vector<SolucValue>> ParseSolucRows(const std::string& json) {
  std::vector<std::vector<SolucValue>> rows;
  int depth = 0;
  for (std::size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (c == '[') {
      if (++depth == 2) rows.emplace_back();
      ++i;
    } else if (c == ']') {
      --depth;
      ++i;
    } else if (c == ',' || c == ' ' || c == '\n') {
      ++i;
    } else if (depth != 2) {
      throw std::invalid_argument("SOLUC rows: a value outside a row");
    } else if (c == '"') {
      const std::size_t end = json.find('"', i + 1);
      rows.back().push_back({SolucValue::Kind::kText, json.substr(i + 1, end - i - 1), 0});
      i = end + 1;
    } else if (json.compare(i, 4, "null") == 0) {
      rows.back().push_back({});
      i += 4;
    } else {
      std::size_t used = 0;
      const int number = std::stoi(json.substr(i), &used);
      rows.back().push_back({SolucValue::Kind::kNumber, std::to_string(number), double(number)});
      i += used;
    }
  }
  return rows;
}

// Writes SOLUC.DBF, a dBase III table, through the table layer, for a test program that cannot
// run python3-dbf (see kCanRunPython): the same fields and rows as python3-dbf's.
inline void WriteSolucThroughTableLayer(const std::filesystem::path& directory,
                                        const std::string& day_and_slot,
                                        const std::string& rows) {
  using dbase::FieldKind;
  const bool text_fields = day_and_slot.find("DIA C") != std::string::npos;
  const FieldKind day_kind = text_fields ? FieldKind::kText : FieldKind::kFloat;
  const std::vector<dbase::FieldSpec> fields{
      {"PROF", FieldKind::kText, 4, 0},     {"DIA", day_kind, 1, 0},
      {"HORA", day_kind, 2, 0},             {"ASIG", FieldKind::kText, 4, 0},
      {"CODGRUPO", FieldKind::kText, 4, 0}, {"TAREA", FieldKind::kText, 12, 0},
      {"AULA", FieldKind::kText, 4, 0},     {"SESION", FieldKind::kFloat, 3, 0},
      {"BLOQUE", FieldKind::kText, 2, 0}};
  dbase::CreateTable(directory, "SOLUC", fields);
  dbase::Table table(directory, "SOLUC.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  for (const std::vector<SolucValue>& row : ParseSolucRows(rows)) {
    table.Append();
    for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i) {
      if (row[i].kind == SolucValue::Kind::kNull) continue;
      if (fields[i].kind == FieldKind::kFloat) {
        table.SetFloat(fields[i].name, row[i].number);
      } else {
        table.SetText(fields[i].name, Utf8ToCp1252(row[i].text));
      }
    }
    table.Post();
  }
  table.Close();
}

// Writes SOLUC.DBF, a dBase III table, with python3-dbf, as the timetable product would; through
// the table layer where this test program cannot run Python. `rows` is JSON as kSolucRows.
inline void WriteSoluc(const std::filesystem::path& directory,
                       const std::string& day_and_slot = kNumericDayAndSlot,
                       const std::string& rows = kSolucRows) {
  if (!kCanRunPython) return WriteSolucThroughTableLayer(directory, day_and_slot, rows);
  const char* script = R"(
import dbf, json, sys
path, day_and_slot, rows = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
spec = ('PROF C(4); ' + day_and_slot + '; ASIG C(4); CODGRUPO C(4); TAREA C(12); AULA C(4); '
        'SESION N(3,0); BLOQUE C(2)')
text_fields = 'DIA C' in day_and_slot
table = dbf.Table(path, spec, dbf_type='db3', codepage='cp1252')
table.open(dbf.READ_WRITE)
for row in rows:
    if text_fields:
        row[1] = '' if row[1] is None else str(row[1])
        row[2] = '' if row[2] is None else str(row[2])
    table.append(tuple(row))
table.close()
)";
  const ProcessResult result =
      RunPython(script, {(directory / "SOLUC.DBF").string(), day_and_slot, rows});
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

// A record of `dato` fields, each a name and its value, and a section of such records.
using ExchangeFields = std::vector<std::pair<std::string, std::string>>;
struct ExchangeSection {
  std::string seq;
  std::vector<ExchangeFields> records;
};

// The sections of the fixture school's exchange file, with every key its tables hand back to
// the platform.
inline std::vector<ExchangeSection> SchoolSections() {
  const auto teacher = [](const char* key, const char* date, const char* surname) {
    return ExchangeFields{{"X_EMPLEADO", key}, {"F_TOMAPOS", date}, {"D_PUESTO", "Secundaria"},
                          {"APELLIDO1", surname}, {"APELLIDO2", ""}, {"NOMBRE", "Ana"}};
  };
  const auto subject = [](const char* course, const char* key) {
    return ExchangeFields{{"X_OFERTAMATRIG", course}, {"X_MATERIAOMG", key},
                          {"D_MATERIAC", "Materia"}};
  };
  const auto unit = [](const char* key, const char* course) {
    return ExchangeFields{{"X_UNIDAD", key}, {"T_NOMBRE", "Unidad"}, {"X_OFERTAMATRIG", course}};
  };
  const auto room = [](const char* key) {
    return ExchangeFields{{"X_DEPENDENCIA", key}, {"D_DEPENDENCIA", "Aula"}};
  };
  const auto slot = [](const char* key, const char* start) {
    return ExchangeFields{{"X_TRAMO", key},  {"T_HORCEN", "Tramo"},     {"N_INICIO", start},
                          {"N_FIN", start}, {"X_PLAJORESCCEN", "J1"}};
  };
  const auto activity = [](const char* key) {
    return ExchangeFields{{"L_LECTIVA", "N"}, {"X_ACTIVIDAD", key}, {"D_ACTIVIDAD", "Actividad"}};
  };
  return {
      {"MATERIAS",
       {subject("3091", "210002"), subject("C10", "M01"), subject("C11", "L01"),
        subject("C10", "L02")}},
      {"ACTIVIDADES", {activity("LX"), activity("1000017"), activity("T99"), activity("TUT")}},
      {"EMPLEADOS",
       {teacher("E1001", "01/09/2020", "García"), teacher("E1002", "15/09/2021", "O'Neill"),
        teacher("E1003", "", "Pérez"), teacher("E1004", "01/10/2022", "Gil")}},
      {"DEPENDENCIAS", {room("A12"), room("a12"), room("LAB"), room("Ñ1")}},
      {"UNIDADES", {unit("U100", "C10"), unit("U101", "C11")}},
      {"TRAMOS_HORARIOS", {slot("101", "480"), slot("102", "535"), slot("112", "850")}},
  };
}

// An exchange file as the platform exports it: declaration, a comment, a root with attributes of
// its own, the academic year first in BLOQUE_DATOS and sections that must not survive.
inline std::string ExchangeFile(const std::vector<ExchangeSection>& sections) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- exportado por Aulexa -->\n"
      "<SERVICIO modulo=\"DATOS_CENTRO\" tipo=\"E\" autor=\"AULEXA\" "
      "fecha=\"02/07/2026 09:41:17\" version=\"3\">\n"
      "  <BLOQUE_DATOS>\n"
      "    <grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2026-2027</dato>"
      "</grupo_datos>\n";
  for (const ExchangeSection& section : sections) {
    xml += "    <grupo_datos seq=\"" + section.seq + "\" registros=\"" +
           std::to_string(section.records.size()) + "\">\n";
    for (const ExchangeFields& record : section.records) {
      xml += "      <grupo_datos>";
      for (const auto& [name, value] : record) {
        xml += "<dato nombre_dato=\"" + name + "\">" + value + "</dato>";
      }
      xml += "</grupo_datos>\n";
    }
    xml += "    </grupo_datos>\n";
  }
  return xml + "  </BLOQUE_DATOS>\n</SERVICIO>\n";
}
inline const std::string kExchangeUtf8 = ExchangeFile(SchoolSections());

// The written document with `fecha` replaced by "FECHA", and `fecha` itself.
struct MaskedOutput {
  std::string bytes;
  std::string fecha;
};

inline MaskedOutput MaskFecha(const std::string& written) {
  static const std::regex fecha_attribute("fecha=\"([^\"]*)\"");
  std::smatch match;
  MaskedOutput masked;
  if (std::regex_search(written, match, fecha_attribute)) masked.fecha = match[1];
  masked.bytes = std::regex_replace(written, fecha_attribute, "fecha=\"FECHA\"",
                                    std::regex_constants::format_first_only);
  return masked;
}

// A complete export set-up: the school's tables in a working directory, the exchange file
// centro.xml in a directory of its own, and a host that confirms that file.
struct ExportWorld {
  ExportWorld() {
    WriteSchoolTables(work.path());
    WritePeriodos(work.path());
    WriteSoluc(work.path());
    WriteFile(input, kExchangeUtf8);
    context.working_directory = work.path();
    context.program_directory = work.path();
    host.file_answer = input.string();
  }

  RunOutcome Run(const ExportOptions& options = {}) {
    return RunExport(context, host, &report, options);
  }
  std::filesystem::path Output() const { return DefaultOutputPath(input); }

  ScratchDir work;
  ScratchDir files;
  std::filesystem::path input = files / "centro.xml";
  FakeHost host;
  RunContext context;
  ExportReport report;
};

// The texts of a report's warnings, in their order.
inline std::vector<std::string> WarningTexts(const std::vector<Warning>& warnings) {
  std::vector<std::string> texts;
  for (const Warning& warning : warnings) texts.push_back(warning.text);
  return texts;
}

}  // namespace tha::test
