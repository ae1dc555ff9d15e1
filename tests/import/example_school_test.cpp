// The example school (examples/) imported end to end: every table equals its checked-in
// expectation, as our table layer reads it and as dbfread reads it.
//
// THA_UPDATE_EXPECTED=1 rewrites tests/data/example-school/ instead of comparing; inspect the
// difference before checking it in.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "run/working_tables.h"
#include "import/import_fixtures.h"
#include "import/template_choice.h"
#include "samples/example_nivelex.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

fs::path ExampleFile(const std::string& name) { return SourceDir() / "examples" / name; }
fs::path ExpectedFile(const std::string& name) {
  return SourceDir() / "tests" / "data" / "example-school" / name;
}
bool Updating() { return std::getenv("THA_UPDATE_EXPECTED") != nullptr; }

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Numbers without a decimal part are written as whole numbers, so that both readers agree.
std::string Shown(const dbase::Value& value) {
  switch (value.kind) {
    case dbase::Value::Kind::kNull: return "";
    case dbase::Value::Kind::kInteger: return std::to_string(value.integer);
    case dbase::Value::Kind::kNumber: {
      const auto whole = static_cast<long long>(value.number);
      if (static_cast<double>(whole) == value.number) return std::to_string(whole);
      return std::to_string(value.number);
    }
    case dbase::Value::Kind::kLogical: return value.logical ? "T" : "F";
    default: return Cp1252ToUtf8(value.text);
  }
}

// A table as CSV: the field names, then every row in table order; UTF-8, every value quoted.
std::string TableCsv(const fs::path& file) {
  dbase::Table table(file.parent_path(), file.filename().string());
  table.Open(dbase::OpenMode::kShared);
  std::string csv;
  for (std::size_t i = 0; i < table.Fields().size(); ++i) {
    csv += (i ? "," : "") + Quoted(table.Fields()[i].name);
  }
  csv += "\n";
  for (table.First(); !table.Eof(); table.Next()) {
    for (std::size_t i = 0; i < table.Fields().size(); ++i) {
      csv += (i ? "," : "") + Quoted(Shown(table.GetValue(i)));
    }
    csv += "\n";
  }
  table.Close();
  return csv;
}

// The same CSV from dbfread, one file per table into `out`.
constexpr const char* kDbfreadCsv = R"(
import os, sys, dbfread
workdir, out = sys.argv[1], sys.argv[2]
def shown(value):
    if value is None: return ''
    if isinstance(value, bool): return 'T' if value else 'F'
    if isinstance(value, int): return str(value)
    if isinstance(value, float): return str(int(value)) if value == int(value) else '%f' % value
    return value
def quoted(text): return '"' + text.replace('"', '""') + '"'
for name in sys.argv[3:]:
    table = dbfread.DBF(os.path.join(workdir, name + '.DBF'), encoding='cp1252',
                        char_decode_errors='strict')
    lines = [','.join(quoted(f) for f in table.field_names)]
    for record in table:
        lines.append(','.join(quoted(shown(record[f])) for f in table.field_names))
    with open(os.path.join(out, name + '.csv'), 'w', encoding='utf-8', newline='') as f:
        f.write('\n'.join(lines) + '\n')
)";

// Answers the template question with the morning template and keeps what the choice offered.
class MorningHost : public FakeHost {
 public:
  std::string ChooseTemplate(const TemplateChoice& choice) override {
    codes = choice.Codes();
    labels = choice.LabelsFor("301");
    slots = choice.SlotsFor("301").value_or(std::vector<std::string>{});
    return FakeHost::ChooseTemplate(choice);
  }
  std::vector<std::string> codes;
  TemplateChoice::Labels labels;
  std::vector<std::string> slots;
};

TEST(ExampleSchool, ImportsIntoTheExpectedTables) {
  ScratchDir workdir;
  ScratchDir program_directory;
  MorningHost host;
  host.file_answer = ExampleFile("centro-ejemplo.xml").string();
  host.template_answer = "301";
  RunContext context{workdir.path(), program_directory.path(), ""};
  ImportReport report;
  ImportOptions options;
  options.nivelex = ExampleFile("NIVELEX.DBF");
  ASSERT_EQ(RunImport(context, host, &report, options), RunOutcome::kCompleted);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Proceso finalizado"});

  // The choice read the file on its own: both templates, the morning one's name and slots.
  EXPECT_EQ(host.template_questions, 1);
  EXPECT_EQ(host.codes, (std::vector<std::string>{"301", "302"}));
  EXPECT_EQ(host.labels.name, Utf8ToCp1252("Jornada de mañana (ESO y Bachillerato)"));
  EXPECT_EQ(host.labels.start, "15/09/2026");
  EXPECT_EQ(host.labels.end, "22/06/2027");
  EXPECT_EQ(host.slots.size(), 7u);
  EXPECT_EQ(report.selected_jornada, "301");

  // Nothing but the tables: no lock file, no staging folder, no index file.
  std::vector<std::string> files;
  for (const auto& [name, bytes] : Snapshot(workdir.path())) files.push_back(name);
  std::vector<std::string> expected_files;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    expected_files.push_back(std::string(table->file));
  }
  std::sort(expected_files.begin(), expected_files.end());
  EXPECT_EQ(files, expected_files);

  if (Updating()) {
    fs::create_directories(ExpectedFile(""));
    for (const tables::WorkingTable* table : tables::kImportTables) {
      WriteFile(ExpectedFile(std::string(table->name) + ".csv"),
                TableCsv(workdir / (std::string(table->file))));
    }
    WriteFile(ExpectedFile("report.txt"), report.Text());
    GTEST_SKIP() << "expectations rewritten in " << ExpectedFile("").string();
  }
  for (const tables::WorkingTable* table : tables::kImportTables) {
    EXPECT_EQ(TableCsv(workdir / (std::string(table->file))),
              ReadFile(ExpectedFile(std::string(table->name) + ".csv")))
        << table->name << " as our table layer reads it";
  }
  EXPECT_EQ(report.Text(), ReadFile(ExpectedFile("report.txt")));

  // dbfread reads the same, where this test program can run it.
  if (!kCanRunPython) return;
  ScratchDir dbfread_out;
  std::vector<std::string> args{workdir.path().string(), dbfread_out.path().string()};
  for (const tables::WorkingTable* table : tables::kImportTables) args.emplace_back(table->name);
  const ProcessResult python = RunPython(kDbfreadCsv, args);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  for (const tables::WorkingTable* table : tables::kImportTables) {
    EXPECT_EQ(ReadFile(dbfread_out / (std::string(table->name) + ".csv")),
              ReadFile(ExpectedFile(std::string(table->name) + ".csv")))
        << table->name << " as dbfread reads it";
  }
}

// The checked-in level table is what the tool writes, apart from the date in its header.
TEST(ExampleSchool, LevelTableIsRegeneratedByteForByte) {
  ScratchDir dir;
  example::WriteExampleNivelex(dir.path());
  std::string written = ReadFile(dir / "NIVELEX.DBF");
  std::string checked_in = ReadFile(ExampleFile("NIVELEX.DBF"));
  ASSERT_GT(written.size(), 4u);
  ASSERT_EQ(written.size(), checked_in.size());
  written.replace(1, 3, 3, '\0');  // YY MM DD of the last update
  checked_in.replace(1, 3, 3, '\0');
  EXPECT_EQ(written, checked_in);
}

}  // namespace
}  // namespace tha::test
