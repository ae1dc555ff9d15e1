// What the import tests share: a person who answers from fields the test sets, exchange documents
// built from records, a level table, and tables read back as text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "run/run_host.h"
#include "text/text_encoding.h"
#include "import/import_run.h"
#include "import/import_steps.h"
#include "support/test_support.h"

namespace tha::test {

// Answers the run's questions from its public fields and records what the run told it.
class FakeHost : public RunHost {
 public:
  std::optional<std::string> file_answer;  // the dialog's answer; nothing means cancelled
  std::string template_answer;             // Windows-1252, returned as the choice's result
  std::vector<std::string> offered;        // what each file dialog offered, in order
  std::vector<std::string> messages;       // UTF-8, in order
  std::vector<std::string> details;        // the details of each message
  std::vector<std::string> summaries;      // the summary beneath each message
  int template_questions = 0;
  int busy_calls = 0;
  bool busy = false;

  std::optional<std::string> ChooseExchangeFile(const std::string& current) override {
    offered.push_back(current);
    return file_answer;
  }
  void ShowMessage(const RunMessage& message) override {
    messages.push_back(message.text);
    summaries.push_back(message.summary);
    details.push_back(message.details);
  }
  std::string ChooseTemplate(const TemplateChoice&) override {
    ++template_questions;
    return template_answer;
  }
  void SetBusy(bool on) override {
    busy = on;
    ++busy_calls;
  }
};

// One record: the texts of its `dato` children in order (UTF-8, written as given).
using Record = std::vector<std::string>;

// One section: `seq` (MATERIAS, EMPLEADOS, ...) and its records.
struct Section {
  std::string name;
  std::vector<Record> records;
};

inline std::string EscapeXml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// An exchange document as the platform writes one: SERVICIO and BLOQUE_DATOS, the academic year
// first, then the sections in the order given. UTF-8, with its declaration.
inline std::string ExchangeXml(const std::vector<Section>& sections) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SERVICIO modulo=\"SENECA\" tipo=\"E\" autor=\"SENECA\" fecha=\"01/09/2024 10:00:00\">\n"
      "<BLOQUE_DATOS>\n"
      "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2024</dato></grupo_datos>\n";
  for (const Section& section : sections) {
    xml += "<grupo_datos seq=\"" + EscapeXml(section.name) + "\" registros=\"" +
           std::to_string(section.records.size()) + "\">\n";
    for (const Record& record : section.records) {
      xml += "<grupo_datos>";
      for (std::size_t i = 0; i < record.size(); ++i) {
        xml += "<dato nombre_dato=\"D" + std::to_string(i) + "\">" + EscapeXml(record[i]) +
               "</dato>";
      }
      xml += "</grupo_datos>\n";
    }
    xml += "</grupo_datos>\n";
  }
  xml += "</BLOQUE_DATOS>\n</SERVICIO>\n";
  return xml;
}

inline ExchangeDocument ExchangeDoc(const std::vector<Section>& sections) {
  return ExchangeDocument::Parse(ExchangeXml(sections), "prueba.xml");
}

// A small school: two subjects, one teacher, one room, course, unit, school day and slot. Two
// teachers' surnames give two documents whose imports write different sets of tables (an old and a
// new one), for the tests of what an import leaves when it is cut short or replaces a set.
inline std::vector<Section> OneTeacherSchool(const std::string& surname) {
  return {
      {"MATERIAS", {{"12", "M1", "Lengua"}, {"12", "M2", "Matemáticas"}}},
      {"EMPLEADOS", {{"E1", "2024-09-01", "Lengua", surname, "López", "Ana"}}},
      {"DEPENDENCIAS", {{"A1", "Aula 1"}}},
      {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}}},
      {"JORNADAS_ESCOLARES", {{"J1", "Jornada ordinaria", "01/09/2024", "30/06/2025"}}},
      {"TRAMOS_HORARIOS", {{"T1", "1ª", "480", "540", "J1"}}},
  };
}

// One row of the level table.
struct LevelRow {
  int oferta;           // X_OFERTAMATRIG
  std::string nivel;    // NIVEL_ABREV, UTF-8
  std::string estudio;  // ESTUDIO, UTF-8
};

// A level table as the installation delivers it: a dBase 7 table (its field names are longer than
// dBase III allows) with X_OFERTAMATRIG, NIVEL_ABREV and ESTUDIO. Returns the file.
inline std::filesystem::path WriteNivelex(const std::filesystem::path& directory,
                                          const std::vector<LevelRow>& rows) {
  using dbase::FieldKind;
  dbase::CreateTable(directory, "NIVELEX",
                     {{"X_OFERTAMATRIG", FieldKind::kInteger, 11, 0},
                      {"NIVEL_ABREV", FieldKind::kText, 5, 0},
                      {"ESTUDIO", FieldKind::kText, 60, 0}},
                     {}, dbase::Level::kDbase7);
  dbase::Table table(directory, "NIVELEX.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  for (const LevelRow& row : rows) {
    table.Append();
    table.SetInteger("X_OFERTAMATRIG", row.oferta);
    table.SetText("NIVEL_ABREV", Utf8ToCp1252(row.nivel));
    table.SetText("ESTUDIO", Utf8ToCp1252(row.estudio));
    table.Post();
  }
  table.Close();
  return table.Path();
}

using Rows = std::vector<std::vector<std::string>>;

// The named fields of every row, in table order, as UTF-8 text (logical fields as "T" or "F").
inline Rows ReadRows(const std::filesystem::path& directory, std::string_view table_name,
                     const std::vector<std::string>& fields) {
  dbase::Table table(directory, std::string(table_name) + ".DBF");
  table.Open(dbase::OpenMode::kShared);
  Rows rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const std::string& field : fields) {
      const dbase::Value value = table.GetValue(table.FieldIndex(field));
      if (value.kind == dbase::Value::Kind::kLogical) {
        row.push_back(value.logical ? "T" : "F");
      } else {
        row.push_back(Cp1252ToUtf8(table.AsText(field)));
      }
    }
  }
  table.Close();
  return rows;
}

// The values of one field, in table order, as UTF-8.
inline std::vector<std::string> ReadColumn(const std::filesystem::path& directory,
                                           std::string_view table_name, const std::string& field) {
  std::vector<std::string> column;
  for (auto& row : ReadRows(directory, table_name, {field})) column.push_back(std::move(row[0]));
  return column;
}

// The texts of a report's warnings, a line each, for finding a warning in them.
inline std::string AllWarnings(const ImportReport& report) {
  std::string all;
  for (const Warning& warning : report.warnings) all += warning.text + "\n";
  return all;
}

// A step's world: a document, a scratch folder for the tables (and the level table), a host and
// a report, and the context that the steps receive.
struct StepWorld {
  explicit StepWorld(const std::vector<Section>& sections, const std::vector<LevelRow>& levels = {})
      : document(ExchangeDoc(sections)),
        nivelex(WriteNivelex(level_dir.path(), levels)),
        context(document, tables.path(), nivelex, tables / "prueba.xml", host, report) {}

  ScratchDir tables;
  ScratchDir level_dir;
  ExchangeDocument document;
  FakeHost host;
  ImportReport report;
  std::filesystem::path nivelex;
  ImportContext context;

  Rows Read(std::string_view table_name, const std::vector<std::string>& fields) const {
    return ReadRows(tables.path(), table_name, fields);
  }
};

}  // namespace tha::test
