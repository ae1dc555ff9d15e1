// A school's file from a regional variant of the platform: indented with Windows line ends,
// ISO-8859-1, every field named, its MATERIAS records with the subject's name before its key and
// fields of their own, and an ANNO_ACADEMICO group that carries the period's dates beside C_ANNO.
// Its whole cycle gives what the same school in the usual order gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "export/export_run.h"
#include "import/import_fixtures.h"
#include "import/import_run.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

const char kNote[] = "MATERIAS: campos leídos por su nombre; el orden no es el habitual";

// The example school (ISO-8859-1 bytes) as the regional variant writes it.
std::string RegionalOrder(const std::string& usual) {
  static const std::regex subject(
      "(<dato nombre_dato=\"X_MATERIAOMG\">[^<]*</dato>)(\\s*)"
      "(<dato nombre_dato=\"D_MATERIAC\">[^<]*</dato>)");
  std::string regional =
      std::regex_replace(usual, subject,
                         "$3$2$1$2<dato nombre_dato=\"N_HORAS\">4</dato>$2"
                         "<dato nombre_dato=\"N_HORASMIN\">3</dato>");
  static const std::regex year("(<dato nombre_dato=\"C_ANNO\">2026</dato>)(\\s*)");
  regional = std::regex_replace(regional, year,
                                "$1$2<dato nombre_dato=\"F_INIHORREG\">15/09/2026</dato>$2"
                                "<dato nombre_dato=\"F_FINHORREG\">22/06/2027</dato>$2");
  return regional;
}

struct Cycle {
  explicit Cycle(const std::string& bytes) {
    fs::create_directory(work);
    WriteFile(input, bytes);
    host.file_answer = Utf8(input);
    host.template_answer = "301";
    context.working_directory = work;
    context.program_directory = SourceDir() / "examples";
  }

  ScratchDir scratch;
  fs::path work = scratch / "HTEMP";
  fs::path input = scratch / "centro.xml";
  FakeHost host;
  RunContext context;
  ImportReport imported;
  ExportReport exported;
};

TEST(RegionalSchool, GivesTheTablesAndTheDocumentOfTheUsualOrder) {
  const std::string usual_bytes = ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml");
  const std::string regional_bytes = RegionalOrder(usual_bytes);
  // The variant really differs where it matters.
  ASSERT_NE(regional_bytes.find("<dato nombre_dato=\"D_MATERIAC\">Matem\xE1ticas</dato>\r\n"
                                "        <dato nombre_dato=\"X_MATERIAOMG\">210002</dato>\r\n"
                                "        <dato nombre_dato=\"N_HORAS\">4</dato>"),
            std::string::npos);
  ASSERT_NE(regional_bytes.find("<dato nombre_dato=\"F_FINHORREG\">"), std::string::npos);

  Cycle usual(usual_bytes);
  Cycle regional(regional_bytes);
  ASSERT_EQ(RunImport(usual.context, usual.host, &usual.imported), RunOutcome::kCompleted);
  ASSERT_EQ(RunImport(regional.context, regional.host, &regional.imported),
            RunOutcome::kCompleted);
  EXPECT_TRUE(Snapshot(regional.work) == Snapshot(usual.work));

  // The same report, but for one line that says how MATERIAS was read.
  std::vector<std::string> expected = WarningTexts(usual.imported.warnings);
  expected.insert(expected.begin(), kNote);
  EXPECT_EQ(WarningTexts(regional.imported.warnings), expected);
  EXPECT_NE(regional.host.summaries.back().find(kNote), std::string::npos);

  const ProcessResult solved =
      RunCommand(Quote(Utf8(ProgramPath("soluc-ejemplo"))) + " " + Quote(Utf8(usual.work)));
  ASSERT_EQ(solved.exit_code, 0) << solved.err;
  fs::copy_file(usual.work / "SOLUC.DBF", regional.work / "SOLUC.DBF");

  ASSERT_EQ(RunExport(usual.context, usual.host, &usual.exported), RunOutcome::kCompleted);
  ASSERT_EQ(RunExport(regional.context, regional.host, &regional.exported),
            RunOutcome::kCompleted);
  const std::string written = ReadFile(DefaultOutputPath(regional.input));
  EXPECT_EQ(MaskFecha(written).bytes, MaskFecha(ReadFile(DefaultOutputPath(usual.input))).bytes);
  EXPECT_NE(written.find("<dato nombre_dato=\"C_ANNO\">2026</dato>"), std::string::npos);
  EXPECT_NE(written.find("<dato nombre_dato=\"X_MATERIAOMG\">210002</dato>"), std::string::npos);
}

TEST(RegionalSchool, ARecordWithAKnownNameOutOfPlaceStopsTheImportWithNothingWritten) {
  // The key's name misspelt in one record: the names no longer say where the key is, and its
  // position holds the subject's name.
  std::string bytes = RegionalOrder(ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml"));
  const std::string key = "<dato nombre_dato=\"X_MATERIAOMG\">210003</dato>";
  const std::size_t at = bytes.find(key);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, key.size(), "<dato nombre_dato=\"X_MATERIA0MG\">210003</dato>");

  Cycle earlier(ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml"));
  ASSERT_EQ(RunImport(earlier.context, earlier.host), RunOutcome::kCompleted);
  const Files before = Snapshot(earlier.work);
  WriteFile(earlier.input, bytes);
  try {
    RunImport(earlier.context, earlier.host);
    ADD_FAILURE() << "the import read the record by position";
  } catch (const ExchangeError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("sección MATERIAS, registro 3: el campo número 2 se llama D_MATERIAC "
                        "donde se espera X_MATERIAOMG"),
              std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what())
                  .find("Nombres del registro, en su orden: X_OFERTAMATRIG, D_MATERIAC, "
                        "X_MATERIA0MG, N_HORAS, N_HORASMIN."),
              std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(Snapshot(earlier.work) == before);
}

}  // namespace
}  // namespace tha::test
