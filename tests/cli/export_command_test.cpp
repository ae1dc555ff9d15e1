// horadex-aulexa export: exit codes, the messages on standard error and the report on standard
// output.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Runs the real program's export command against an ExportWorld, which supplies an input XML and a
// working directory with its tables. Program gives the quoted executable, Args the usual input and
// working directory, and Export joins them into one command line and runs it. The tests then spoil
// one thing at a time, or vary how a path is given, and check the exit code, the texts on both
// streams and whether the output file exists.
std::string Program() { return Quote(Utf8(ProgramPath("horadex-aulexa"))); }

// Takes the arguments as one string, so callers must quote each path themselves. The environment
// text goes in front of the program's name as it is.
ProcessResult Export(const std::string& arguments, const std::string& environment = "") {
  return RunCommand(environment + Program() + " export " + arguments);
}

// Leaves out --output, so a run with these arguments writes to world.Output().
std::string Args(const ExportWorld& world) {
  return Quote(world.input.string()) + " --workdir " + Quote(world.work.path().string());
}

TEST(ExportCommand, WritesTheFileAndReportsOnStandardOutput) {
  ExportWorld world;
  const ProcessResult result = Export(Args(world));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The closing message goes to standard error, which leaves standard output to the summary and
  // report.
  EXPECT_EQ(result.err, "Proceso finalizado\n");
  // The summary comes first, then the report.
  EXPECT_EQ(result.out.rfind("Archivo escrito: " + fs::absolute(world.Output()).string() +
                                 "\n4 profesores, 5 actividades; ",
                             0),
            0u)
      << result.out;
  // Each statement once: the file and its counts in the summary, not again in the report.
  EXPECT_EQ(result.out.find("Archivo escrito"), result.out.rfind("Archivo escrito"));
  // First and last match at the same place means the text occurs once. The check at the start of
  // the output has already shown that it is there.
  EXPECT_EQ(result.out.find("4 profesores"), result.out.rfind("4 profesores"));
  EXPECT_EQ(result.out.find("Profesores: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"ZZZ\""), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(world.Output()));
}

TEST(ExportCommand, TakesTheWorkingDirectoryFromTheEnvironmentAndTheOutputFromTheOption) {
  ExportWorld world;
  const fs::path output = world.files / "salida.xml";
  // No --workdir is given, so the variable is the only source of the working directory.
  const ProcessResult result =
      Export(Quote(world.input.string()) + " --output " + Quote(output.string()),
             WithVariable("HORADEX_WORKDIR", world.work.path().string()));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::exists(output));
  // The option replaces the default place; it does not add a second copy there.
  EXPECT_FALSE(fs::exists(world.Output()));
}

TEST(ExportCommand, PreconditionsExitWithThreeAndTheirMessage) {
  ExportWorld world;
  ProcessResult result =
      Export(Quote((world.files / "falta.xml").string()) + " --workdir " +
             Quote(world.work.path().string()));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.err, "No existe archivo\nArchivo buscado: " + (world.files / "falta.xml").string() + "\n");

  // The input is valid in this second run, so the missing table is what stops it.
  fs::remove(world.work / "PERIODOS.DBF");
  result = Export(Args(world));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.err,
            "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de AULEXA.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(world.Output()));
}

TEST(ExportCommand, ErrorsExitWithOneAndTheirText) {
  ExportWorld world;
  // SOLUC now has DIA as its only column, so looking up PROF must fail.
  WriteTable(world.work.path(), "SOLUC", {{"DIA", dbase::FieldKind::kInteger, 11, 0}}, {});
  ProcessResult result = Export(Args(world));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "wwTableSoluc: No se encuentra el campo 'PROF'\n");
  EXPECT_FALSE(fs::exists(world.Output()));

  // A missing working directory exits with 1, where a missing input file exits with 3.
  result = Export(Quote(world.input.string()) + " --workdir " +
                  Quote((world.work / "no-existe").string()));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("No existe el directorio de trabajo"), std::string::npos)
      << result.err;
}

TEST(ExportCommand, BadUsageExitsWithTwo) {
  ExportWorld world;
  // In order: no input, an unknown option, a second input, and an option without its value.
  for (const std::string& arguments :
       {std::string(""), Args(world) + " --otra", Args(world) + " sobra.xml",
        Args(world) + " --output"}) {
    const ProcessResult result = Export(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_NE(result.err.find("Uso: horadex-aulexa export"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(world.Output()));
}

// The output beside an input named with both kinds of separator is reported with the system's one.
TEST(ExportCommand, TheReportNamesTheOutputWithOneKindOfSeparator) {
  ExportWorld world;
  fs::create_directory(world.files / "centro");
  fs::copy_file(world.input, world.files / "centro" / "centro.xml");
  const ProcessResult result =
      Export(Quote(Utf8(world.files.path()) + "/centro/centro.xml") + " --workdir " +
             Quote(world.work.path().string()));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The output is named ResultadoHoradex plus the input's stem, so centro.xml gives
  // ResultadoHoradexcentro.xml. Joining with the path operator uses the system's separator, which
  // the report must match.
  const fs::path output = world.files / "centro" / "ResultadoHoradexcentro.xml";
  EXPECT_TRUE(result.out.starts_with("Archivo escrito: " + Utf8(output) + "\n")) << result.out;
  EXPECT_TRUE(fs::exists(output));
}

}  // namespace
}  // namespace tha::test
