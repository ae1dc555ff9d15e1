// horadex-aulexa dump: any table as UTF-8 CSV or JSON, through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/dump_fixtures.h"
#include "dbase/dbase.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;
using dbase::FieldKind;

// Runs the real program's dump command on small tables built in a scratch directory, then compares
// its exit code, standard output and error text with what is expected. The tables come from the
// shared MakeTable, from Python's dbf module, or from a file patched byte by byte after the dbase
// layer has closed it. The first tests fix how values are written in CSV and JSON, and the last
// fixes the exit code and message of each refusal. Each test has its own ScratchDir, so none
// depends on another having run.
TEST(DumpCommand, PrintsCsvByDefault) {
  ScratchDir dir;
  const fs::path table = MakeTable(dir.path());
  // Three spellings of one request must give the same bytes: no format, the option after the
  // table, and the option before it joined with an equals sign. The last also asks for asigt.dbf
  // although the file was created as ASIGT.DBF.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{table.string()}, {table.string(), "--format", "csv"},
        {"--format=csv", (dir / "asigt.dbf").string()}}) {
    const ProcessResult result = Dump(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // HORAS drops its unused decimals, so 2.5 in a field with four of them stays 2.5. A text
    // holding a comma, a quote or a line break is quoted, with inner quotes doubled. In the row
    // never filled, text and numbers are empty but the logical reads false.
    EXPECT_EQ(result.out,
              "CASIG,HORAS,ORDEN,ESTAREA\n"
              "\"Mañana, \"\"1\"\"\",2.5,-480,true\n"
              ",,,false\n"
              "\"a\nb\\c\",3,,false\n");
  }
}

TEST(DumpCommand, PrintsJsonWithFieldsAndRows) {
  ScratchDir dir;
  const ProcessResult result = Dump({MakeTable(dir.path()).string(), "--format", "json"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // HORAS and ORDEN both report type N; only length and decimals tell them apart. Blank text and
  // numbers become null here, while a blank logical is still false.
  EXPECT_EQ(result.out,
            "{\n"
            "  \"fields\": [\n"
            "    {\"name\": \"CASIG\", \"type\": \"C\", \"length\": 12, \"decimals\": 0},\n"
            "    {\"name\": \"HORAS\", \"type\": \"N\", \"length\": 19, \"decimals\": 4},\n"
            "    {\"name\": \"ORDEN\", \"type\": \"N\", \"length\": 11, \"decimals\": 0},\n"
            "    {\"name\": \"ESTAREA\", \"type\": \"L\", \"length\": 1, \"decimals\": 0}\n"
            "  ],\n"
            "  \"rows\": [\n"
            "    [\"Mañana, \\\"1\\\"\", 2.5, -480, true],\n"
            "    [null, null, null, false],\n"
            "    [\"a\\nb\\\\c\", 3, null, false]\n"
            "  ]\n"
            "}\n");
  // Python's own JSON reader agrees, where this test program can run it.
  if (!kCanRunPython) return;
  // Python compares the accented text itself and prints only True, so the check does not hang on
  // the encoding of its standard output.
  const ProcessResult parsed = RunPython(
      "import json, sys\n"
      "data = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "print(len(data['fields']), data['rows'][0][0] == 'Mañana, \"1\"', data['rows'][1])\n",
      {[&] {
        // This runs while the argument list is being built, so the file exists before Python
        // starts.
        const fs::path out = dir / "out.json";
        WriteFile(out, result.out);
        return out.string();
      }()});
  EXPECT_EQ(parsed.out, "4 True [None, None, None, False]\n") << parsed.err;
}

TEST(DumpCommand, PrintsDatesAndTimestamps) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  const ProcessResult made = RunPython(R"(
import sys, datetime, dbf
table = dbf.Table(sys.argv[1], 'DIA D; MOMENTO T; CLAVE I', dbf_type='vfp', codepage='cp1252')
table.open(dbf.READ_WRITE)
table.append((datetime.date(2024, 9, 16), datetime.datetime(2024, 9, 16, 8, 5, 9), 7))
table.append((None, None, 0))
table.close()
)",
                                       {(dir / "VFP.DBF").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const ProcessResult json = Dump({(dir / "VFP.DBF").string(), "--format", "json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // The integer in the second row stays 0, not null, unlike the blank ORDEN of MakeTable: this
  // CLAVE was stored as a real zero.
  EXPECT_NE(json.out.find("[\"2024-09-16\", \"2024-09-16T08:05:09\", 7],\n    [null, null, 0]"),
            std::string::npos)
      << json.out;
  const ProcessResult csv = Dump({(dir / "VFP.DBF").string()});
  EXPECT_EQ(csv.out, "DIA,MOMENTO,CLAVE\n2024-09-16,2024-09-16T08:05:09,7\n,,0\n");
}

// A field of a type the layer does not read shows its bytes, where the layer's reads refuse it:
// dump is what a damaged table is looked at with. The other fields show as ever.
TEST(DumpCommand, AFieldOfAnUnknownTypeShowsItsBytes) {
  ScratchDir dir;
  dbase::CreateTable(dir.path(), "RARA",
                     {{"COD", FieldKind::kText, 4, 0}, {"RARO", FieldKind::kText, 6, 0}});
  {
    dbase::Table table(dir.path(), "RARA.DBF");
    table.Open(dbase::OpenMode::kExclusive);
    table.Append();
    table.SetText("COD", "C1");
    table.SetText("RARO", "a,\x01\\\xE9");  // a comma, a control, a backslash, an é
    table.Post();
    table.Append();
    table.SetText("COD", "C2");
    table.Post();
    // The table has to be closed before its file is read back and rewritten as plain bytes below.
    table.Close();
  }
  std::string bytes = ReadFile(dir / "RARA.DBF");
  // A DBF header has 32 bytes, then 32 for each field, with the type at byte 11 of a field's
  // entry. RARO is the second field, so its letter is at 32 + 32 + 11 = 75. The assertion stops
  // the test if the patch would land elsewhere.
  ASSERT_EQ(bytes[32 + 32 + 11], 'C');  // RARO's type letter
  bytes[32 + 32 + 11] = 'Q';
  WriteFile(dir / "RARA.DBF", bytes);
  const std::string table = (dir / "RARA.DBF").string();

  const ProcessResult csv = Dump({table});
  EXPECT_EQ(csv.exit_code, 0) << csv.err;
  // The five bytes stored are padded to the field's six, hence the space before the closing quote.
  // Padding is kept for the unknown type, so the empty RARO shows six spaces, while COD is trimmed
  // as usual.
  EXPECT_EQ(csv.out, "COD,RARO\n"
                     R"(C1,"a,\x01\\\xE9 ")" "\n"
                     "C2,      \n");
  const ProcessResult json = Dump({table, "--format", "json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // The escaped text passes through JSON escaping as well, so each of its backslashes doubles:
  // \x01 becomes \\x01, and the stored backslash, already shown as two, becomes four.
  EXPECT_EQ(json.out,
            "{\n"
            "  \"fields\": [\n"
            "    {\"name\": \"COD\", \"type\": \"C\", \"length\": 4, \"decimals\": 0},\n"
            "    {\"name\": \"RARO\", \"type\": \"Q\", \"length\": 6, \"decimals\": 0}\n"
            "  ],\n"
            "  \"rows\": [\n"
            R"(    ["C1", "a,\\x01\\\\\\xE9 "],)" "\n"
            R"(    ["C2", "      "])" "\n"
            "  ]\n"
            "}\n");
}

TEST(DumpCommand, ErrorsAndExitCodes) {
  ScratchDir dir;
  const fs::path table = MakeTable(dir.path());
  // Four bytes cannot hold the 32-byte header, which leads to the damaged-table message.
  WriteFile(dir / "ROTA.DBF", std::string("\x03\x7e\x01\x01", 4));
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  // Exit code 2 stands for a mistake in the arguments, 3 for a table that does not exist and 1 for
  // one that cannot be read.
  const std::vector<Case> cases{
      {{}, 2, "Falta la tabla"},
      {{table.string(), "--format", "xml"}, 2, "Formato desconocido: xml"},
      {{table.string(), "--format"}, 2, "Falta el valor de --format"},
      {{table.string(), "--limit"}, 2, "Opción desconocida: --limit"},
      {{table.string(), table.string()}, 2, "Sobra el argumento"},
      {{(dir / "NADA.DBF").string()}, 3, "No existe el archivo"},
      {{(dir / "ROTA.DBF").string()}, 1, "está dañada: la cabecera está incompleta"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Dump(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // A table held exclusively elsewhere is in use.
  dbase::Table held(dir.path(), "ASIGT.DBF");
  // The table stays open until the test ends, so it is still held while the child process runs.
  held.Open(dbase::OpenMode::kExclusive);
  // Another process: the lock is a real one.
  const ProcessResult busy = Dump({table.string()});
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_NE(busy.err.find("está en uso"), std::string::npos) << busy.err;
}

}  // namespace
}  // namespace tha::test
