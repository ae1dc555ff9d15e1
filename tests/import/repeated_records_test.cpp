// Records the platform sends twice: read once and named in the report; records that share a key
// but differ are both read, with a warning; a mixed unit and a teacher with two posts are no
// repeats at all.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/import_fixtures.h"
#include "import/read_sections.h"
#include "import/repeated_records.h"
#include "run/working_tables.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

struct RepeatCase {
  const char* name;
  std::string section;
  std::vector<Record> records;
  std::size_t kept;                  // records read
  std::vector<std::string> copies;   // keys read once, "(N veces)" beyond two
  std::vector<std::string> differ;   // "key: fields" of each difference
};

const tha::Section& Named(const std::string& name) {
  for (const tha::Section* section : sections::kAll) {
    if (section->name == name) return *section;
  }
  throw std::logic_error(name);
}

TEST(RepeatedRecords, LeavesOutLaterCopiesOnly) {
  const Record ana = {"1001", "01/09/2020", "Lengua", "García", "López", "Ana"};
  const std::vector<RepeatCase> cases = {
      {"identical", "EMPLEADOS", {ana, ana}, 1, {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020"}, {}},
      {"three times", "EMPLEADOS", {ana, ana, ana}, 1,
       {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020 (3 veces)"}, {}},
      // Fields are compared as the steps read them: trimmed.
      {"blanks around a field", "EMPLEADOS",
       {ana, {" 1001 ", "01/09/2020", "Lengua", "García ", "López", "Ana"}}, 1,
       {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020"}, {}},
      {"a field differs", "EMPLEADOS",
       {ana, {"1001", "01/09/2020", "Lengua", "Garcia", "López", "Ana"}}, 2, {},
       {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020: APELLIDO1 ('García' y 'Garcia')"}},
      // A copy of the first of two records that share a key is still a copy.
      {"differs, then a copy", "EMPLEADOS",
       {ana, {"1001", "01/09/2020", "Lengua", "Garcia", "López", "Ana"}, ana}, 2,
       {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020"},
       {"X_EMPLEADO 1001 y F_TOMAPOS 01/09/2020: APELLIDO1 ('García' y 'Garcia')"}},
      {"two posts of one teacher", "EMPLEADOS",
       {ana, {"1001", "01/09/2023", "Lengua", "García", "López", "Ana"}}, 2, {}, {}},
      {"blank key", "EMPLEADOS",
       {{"", "", "Lengua", "Pérez", "", "Juan"}, {"", "", "Lengua", "Pérez", "", "Juan"}}, 2, {},
       {}},
      {"a unit under two courses", "UNIDADES",
       {{"880101", "1º A", "3091"}, {"880101", "1º A", "3092"}}, 2, {}, {}},
      {"a unit sent twice", "UNIDADES",
       {{"880101", "1º A", "3091"}, {"880102", "1º B", "3091"}, {"880101", "1º A", "3091"}}, 2,
       {"X_UNIDAD 880101 y X_OFERTAMATRIG 3091"}, {}},
      {"a subject's name differs", "MATERIAS",
       {{"3091", "210001", "Lengua"}, {"3091", "210001", "Lengua Castellana"}}, 2, {},
       {"X_OFERTAMATRIG 3091 y X_MATERIAOMG 210001: D_MATERIAC ('Lengua' y 'Lengua "
        "Castellana')"}},
      // The first field of an activity is read by no step.
      {"an unread field differs", "ACTIVIDADES",
       {{"a", "12", "Guardia"}, {"b", "12", "Guardia"}}, 1, {"X_ACTIVIDAD 12"}, {}},
      // The template sections read every record; one that fails the record test is no copy.
      {"a template with one field", "JORNADAS_ESCOLARES", {{"301"}, {"301"}}, 2, {}, {}},
      {"a slot sent twice", "TRAMOS_HORARIOS",
       {{"11", "1ª", "480", "540", "301"}, {"11", "1ª", "480", "540", "301"}}, 1,
       {"X_TRAMO 11"}, {}},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExchangeDocument document = ExchangeDoc({{c.section, c.records}});
    const tha::Section& section = Named(c.section);
    std::vector<NodeList> records = ReadSectionFields(document, section);
    const RepeatedRecords repeated = LeaveOutRepeatedRecords(section, records);
    EXPECT_EQ(records.size(), c.kept);
    EXPECT_EQ(repeated.left_out, c.records.size() - c.kept);
    std::vector<std::string> copies;
    for (const RepeatedRecords::Copy& copy : repeated.copies) {
      copies.push_back(copy.times > 2 ? copy.key + " (" + std::to_string(copy.times) + " veces)"
                                      : copy.key);
    }
    EXPECT_EQ(copies, c.copies);
    std::vector<std::string> differ;
    for (const RepeatedRecords::Difference& difference : repeated.differences) {
      std::string line = difference.key + ":";
      for (const std::string& field : difference.fields) line += " " + field;
      differ.push_back(line);
    }
    EXPECT_EQ(differ, c.differ);
  }
}

// The example school as a school really receives it (indented, ISO-8859-1, CRLF, every field
// named), with one record of every section sent twice, the copy carrying a field no step reads with
// another value. `marker` opens the record to repeat.
struct Repeat {
  std::string section;
  std::string marker;
};

std::string RecordAt(const std::string& xml, std::size_t at) {
  const std::string open = "      <grupo_datos>";
  const std::string close = "      </grupo_datos>\r\n";
  const std::size_t start = xml.rfind(open, at);
  const std::size_t end = xml.find(close, at) + close.size();
  return xml.substr(start, end - start);
}

// Inserts `record` before the end of its section.
void AppendToSection(std::string& xml, const std::string& section, const std::string& record) {
  const std::size_t at = xml.find("<grupo_datos seq=\"" + section + "\"");
  const std::size_t end = xml.find("\n    </grupo_datos>\r\n", at) + 1;
  xml.insert(end, record);
}

std::string WithExtraField(std::string record, const std::string& value) {
  const std::string close = "      </grupo_datos>\r\n";
  record.insert(record.size() - close.size(),
                "        <dato nombre_dato=\"F_ACTUALIZACION\">" + value + "</dato>\r\n");
  return record;
}

// The tables of an import of `xml`, with their files' bytes, the date of the last update left out.
struct Imported {
  std::vector<std::string> tables;
  ImportReport report;
};

Imported Import(const std::string& xml) {
  ScratchDir workdir;
  ScratchDir files;
  const fs::path file = files / "centro.xml";
  WriteFile(file, xml);
  FakeHost host;
  host.file_answer = file.string();
  host.template_answer = "301";
  RunContext context{workdir.path(), files.path(), ""};
  ImportOptions options;
  options.nivelex = SourceDir() / "examples" / "NIVELEX.DBF";
  Imported imported;
  EXPECT_EQ(RunImport(context, host, &imported.report, options), RunOutcome::kCompleted);
  for (const tables::WorkingTable* table : tables::kImportTables) {
    std::string bytes = ReadFile(workdir / std::string(table->file));
    bytes.replace(1, 3, 3, '\0');
    imported.tables.push_back(std::move(bytes));
  }
  return imported;
}

TEST(RepeatedRecords, ASchoolSendingEachRecordTwiceImportsAsWithout) {
  std::string school = ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml");
  // A mixed unit (one key under a second course) and a teacher with a second post are records of
  // their own, in both files.
  std::string mixed = RecordAt(school, school.find("<dato nombre_dato=\"X_UNIDAD\">880101<"));
  mixed.replace(mixed.find(">3091<"), 6, ">3092<");
  AppendToSection(school, "UNIDADES", mixed);
  std::string second_post =
      RecordAt(school, school.find("<dato nombre_dato=\"X_EMPLEADO\">1042187<"));
  second_post.replace(second_post.find("01/09/2011"), 10, "01/09/2025");
  AppendToSection(school, "EMPLEADOS", second_post);

  const std::vector<Repeat> repeats = {
      {"MATERIAS", "<dato nombre_dato=\"X_MATERIAOMG\">210002<"},
      {"ACTIVIDADES", "<grupo_datos seq=\"ACTIVIDADES\""},
      {"EMPLEADOS", "<dato nombre_dato=\"X_EMPLEADO\">1042187<"},
      {"DEPENDENCIAS", "<grupo_datos seq=\"DEPENDENCIAS\""},
      {"CURSOS_DEL_CENTRO", "<grupo_datos seq=\"CURSOS_DEL_CENTRO\""},
      {"UNIDADES", "<dato nombre_dato=\"X_UNIDAD\">880102<"},
      {"JORNADAS_ESCOLARES", "<grupo_datos seq=\"JORNADAS_ESCOLARES\""},
      {"TRAMOS_HORARIOS", "<grupo_datos seq=\"TRAMOS_HORARIOS\""},
  };
  std::string repeated = school;
  for (const Repeat& repeat : repeats) {
    std::size_t at = repeated.find(repeat.marker);
    ASSERT_NE(at, std::string::npos) << repeat.marker;
    // A section's first record when the marker opens the section.
    if (repeat.marker.find("seq=") != std::string::npos) at = repeated.find("<dato", at);
    AppendToSection(repeated, repeat.section,
                    WithExtraField(RecordAt(repeated, at), "14/12/2026 08:00"));
  }

  const Imported without = Import(school);
  const Imported with = Import(repeated);
  for (std::size_t t = 0; t < without.tables.size(); ++t) {
    EXPECT_EQ(with.tables[t], without.tables[t]) << tables::kImportTables[t]->name;
  }

  // One line a section, naming the record read once; nothing on the mixed unit or the two posts.
  std::vector<std::string> lines;
  for (const Warning& warning : with.report.warnings) {
    if (warning.kind == WarningKind::kRecordsRepeated) lines.push_back(warning.text);
    EXPECT_NE(warning.kind, WarningKind::kRecordsDiffering) << warning.text;
  }
  EXPECT_EQ(lines.size(), repeats.size());
  EXPECT_EQ(with.report.warnings.size(), without.report.warnings.size() + repeats.size());
  ASSERT_EQ(lines.size(), repeats.size());
  EXPECT_EQ(lines[2],
            "EMPLEADOS: 1 registro repetido, leído una vez: X_EMPLEADO 1042187 y F_TOMAPOS "
            "01/09/2011.");
  EXPECT_NE(with.report.Summary().find("\n  - UNIDADES: 1 registro repetido, leído una vez: "
                                       "X_UNIDAD 880102 y X_OFERTAMATRIG 3091."),
            std::string::npos)
      << with.report.Summary();
}

// A record whose key repeats with another value is read both times, and the school is told which
// field differs.
TEST(RepeatedRecords, ARecordWithTheSameKeyAndOtherValuesIsKeptAndNamed) {
  std::string school = ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml");
  std::string renamed = RecordAt(school, school.find("<dato nombre_dato=\"X_EMPLEADO\">1042187<"));
  // The example's file names the teacher's fields as one region does (DES_NOMBRE).
  const std::size_t name = renamed.find("NOMBRE\">") + 8;
  renamed.replace(name, renamed.find('<', name) - name, Utf8ToCp1252("Ana María"));
  const auto teachers = [](const ImportReport& report) {
    for (const auto& [table, rows] : report.rows) {
      if (table == "PROFT") return rows;
    }
    return std::size_t{0};
  };
  const std::size_t before = teachers(Import(school).report);
  AppendToSection(school, "EMPLEADOS", renamed);
  const Imported imported = Import(school);
  EXPECT_EQ(teachers(imported.report), before + 1);
  std::vector<std::string> differing;
  for (const Warning& warning : imported.report.warnings) {
    if (warning.kind == WarningKind::kRecordsDiffering) differing.push_back(warning.text);
  }
  ASSERT_EQ(differing.size(), 1u);
  EXPECT_NE(differing[0].find("EMPLEADOS: dos registros con X_EMPLEADO 1042187 y F_TOMAPOS "
                              "01/09/2011 difieren en NOMBRE ("),
            std::string::npos)
      << differing[0];
  EXPECT_NE(differing[0].find(" y 'Ana María')"), std::string::npos) << differing[0];
}

}  // namespace
}  // namespace tha::test
