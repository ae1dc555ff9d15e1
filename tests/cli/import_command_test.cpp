// horadex-aulexa import: exit codes, messages and the report, through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Builds a tiny school as exchange XML, runs the real program's import command on it and checks
// the exit code, the messages and the tables written. School holds the fixed sections and takes
// the timetable templates from the caller, since their number decides whether the user must choose
// one. CommandWorld turns that into files: Exchange writes the XML, Standard lists the usual
// arguments and Import runs the program. The last test uses the example school kept in the source
// tree instead, importing it twice into one working directory so that the second run meets the
// first one's tables.
std::vector<Section> School(const std::vector<Record>& templates) {
  return {
      {"MATERIAS", {{"12", "M1", "Lengua"}}},
      {"EMPLEADOS", {{"E1", "2024-09-01", "Lengua", "García", "López", "Ana"}}},
      {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}}},
      {"JORNADAS_ESCOLARES", templates},
      {"TRAMOS_HORARIOS", {{"T1", "1ª", "480", "540", "J1"}, {"T2", "1ª", "900", "960", "J2"}}},
  };
}

// The first value is the template's key, which the last column of TRAMOS_HORARIOS in School refers
// to: T1 belongs to J1 and T2 to J2. A template with another key would have no time slots.
const Record kMorning = {"J1", "Jornada de mañana", "01/09/2024", "30/06/2025"};
const Record kAfternoon = {"J2", "Jornada de tarde", "01/09/2024", "30/06/2025"};

// The surroundings of one import: a working directory that starts empty, and a separate folder for
// the input files, so that what the import writes is not mixed with what it reads.
struct CommandWorld {
  // The level table's only row is for 12, the code that the course in School carries, so that
  // course finds its level there.
  CommandWorld() : nivelex(WriteNivelex(files.path(), {{12, "ESO", "Secundaria"}})) {}

  // Writes to the same centro.xml on each call, so a second call in one world replaces the first
  // file.
  std::string Exchange(const std::vector<Record>& templates) {
    const fs::path file = files / "centro.xml";
    WriteFile(file, ExchangeXml(School(templates)));
    return file.string();
  }
  // Quotes each argument itself, so callers pass plain text. The environment prefix is put in
  // front unquoted and must already be in the shell's form.
  ProcessResult Import(const std::vector<std::string>& args, const std::string& environment = "") {
    std::string line = environment + Quote(Utf8(ProgramPath("horadex-aulexa"))) + " import";
    for (const std::string& arg : args) line += " " + Quote(arg);
    return RunCommand(line);
  }
  // Leaves out --template: enough when the file has one template, while a test with several
  // appends its choice to the end.
  std::vector<std::string> Standard(const std::string& xml) {
    return {xml, "--workdir", work.path().string(), "--nivelex", nivelex.string()};
  }

  ScratchDir work;
  ScratchDir files;
  // Must stay declared after files: members are initialised in order of declaration, and the
  // constructor writes this table into that folder.
  fs::path nivelex;
};

TEST(ImportCommandTest, BadUsageExitsWithTwo) {
  CommandWorld world;
  // The test creates none of the XML files named here, yet the exit code is 2 and not the 3 of a
  // missing file: the arguments are judged before any file is looked for.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "Falta el archivo XML"},
      {{"a.xml", "b.xml"}, "Sobra el argumento: b.xml"},
      {{"a.xml", "--bogus"}, "Opción desconocida: --bogus"},
      {{"a.xml", "--workdir"}, "Falta el valor de --workdir"},
  };
  for (const auto& [args, message] : cases) {
    const ProcessResult result = world.Import(args);
    EXPECT_EQ(result.exit_code, 2) << message;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Uso: horadex-aulexa import"), std::string::npos) << result.err;
  }
}

TEST(ImportCommandTest, PreconditionsAndErrorsHaveTheirExitCodesAndMessages) {
  CommandWorld world;
  const std::string xml = world.Exchange({kMorning});
  // Well-formed XML with the wrong root, to reach the check on the content and not a parse error.
  WriteFile(world.files / "otro.xml", "<OTRO/>");
  // This folder is never created. The end of the test checks that no import has made it either.
  const std::string missing_dir = (world.work / "HTEMP").string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  // Each case spoils one path and keeps the other two valid, so the message can only come from
  // that path. A missing input or level table exits with 3, a missing working directory with 1.
  const std::vector<Case> cases = {
      {{(world.files / "no.xml").string(), "--workdir", world.work.path().string(), "--nivelex",
        world.nivelex.string()},
       3,
       "No existe archivo\nArchivo buscado: " + (world.files / "no.xml").string() + "\n"},
      {{xml, "--workdir", world.work.path().string(), "--nivelex",
        (world.files / "NIVELEX2.DBF").string()},
       3,
       "No existe la tabla de niveles: " + (world.files / "NIVELEX2.DBF").string() + "\n"},
      {{xml, "--workdir", missing_dir, "--nivelex", world.nivelex.string()},
       1,
       "No existe el directorio de trabajo: " + missing_dir +
           "\nIndique el de Horadex con --workdir DIR o con la variable HORADEX_WORKDIR.\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = world.Import(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.err;
    // The whole of standard error is compared, so an extra line, such as the usage text, would
    // fail the test.
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }

  const ProcessResult wrong = world.Import(world.Standard((world.files / "otro.xml").string()));
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_NE(wrong.err.find("SERVICIO con BLOQUE_DATOS"), std::string::npos) << wrong.err;
  EXPECT_FALSE(fs::exists(world.work / "HTEMP"));
  // ASIGNOMT.DBF is among the tables a completed import leaves, so its absence shows that the
  // refusal came before it was written.
  EXPECT_FALSE(fs::exists(world.work / "ASIGNOMT.DBF"));
}

TEST(ImportCommandTest, ACompletedImportPrintsItsReport) {
  CommandWorld world;
  const ProcessResult result = world.Import(world.Standard(world.Exchange({kMorning})));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "Proceso finalizado\n");
  EXPECT_NE(result.out.find("ASIGNOMT"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Jornada escolar: J1"), std::string::npos) << result.out;
  // The abbreviation matches the initials of the one employee in School: García, López, Ana give
  // GLA.
  EXPECT_EQ(ReadColumn(world.work.path(), "PROFT", "ABREV"), std::vector<std::string>{"GLA"});
}

TEST(ImportCommandTest, TheWorkingDirectoryComesFromTheEnvironment) {
  CommandWorld world;
  // The arguments are listed by hand because Standard would add --workdir, and the variable would
  // then not be put to the test.
  const ProcessResult result =
      world.Import({world.Exchange({kMorning}), "--nivelex", world.nivelex.string()},
                   WithVariable("HORADEX_WORKDIR", world.work.path().string()));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::exists(world.work / "ASIGNOMT.DBF"));
}

TEST(ImportCommandTest, ALevelTableNamedWithoutAFolderIsReadFromTheCurrentDirectory) {
  CommandWorld world;
  const std::string xml = world.Exchange({kMorning});
  // The level table is given by its bare name while the program runs inside the files folder,
  // where the table lies.
  const ProcessResult result =
      world.Import({xml, "--workdir", world.work.path().string(), "--nivelex", "NIVELEX.DBF"},
                   InDirectory(world.files.path()));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // ESO stands only in the level table's row for 12, so finding it here proves that the table was
  // really read.
  EXPECT_EQ(ReadColumn(world.work.path(), "CURSOST", "NIVEL"), std::vector<std::string>{"ESO"});
}

TEST(ImportCommandTest, SeveralTemplatesNeedAChoice) {
  CommandWorld world;
  const std::string xml = world.Exchange({kMorning, kAfternoon});

  // Standard input is no terminal here: nobody can be asked.
  const ProcessResult unasked = world.Import(world.Standard(xml));
  // With two templates and no choice the import refuses rather than taking the first, and its
  // message lists both keys to choose from.
  EXPECT_EQ(unasked.exit_code, 1);
  EXPECT_NE(unasked.err.find("--template"), std::string::npos) << unasked.err;
  EXPECT_NE(unasked.err.find("J1, J2"), std::string::npos) << unasked.err;
  EXPECT_FALSE(fs::exists(world.work / "ASIGNOMT.DBF"));

  std::vector<std::string> args = world.Standard(xml);
  args.insert(args.end(), {"--template", "J9"});
  const ProcessResult unknown = world.Import(args);
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("'J9'"), std::string::npos) << unknown.err;

  // Replaces only the last argument, the value after --template, so J9 becomes J2 and the rest of
  // the line stays the same.
  args.back() = "J2";
  const ProcessResult chosen = world.Import(args);
  EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
  // A reverse search from position 0 can match only at the very start, so the summary must open
  // the output.
  EXPECT_EQ(chosen.out.rfind("Tablas escritas en " + fs::absolute(world.work.path()).string() +
                                 ": ",
                             0),
            0u)
      << chosen.out;
  // No earlier tables to compare with: the two refused runs before this one left none behind.
  EXPECT_NE(chosen.out.find(" filas; 0 avisos.\nCambios: no había tablas anteriores con las que "
                            "comparar.\n\nTablas de trabajo escritas:\n"),
            std::string::npos)
      << chosen.out;
  EXPECT_EQ(ReadColumn(world.work.path(), "PERIODOS", "CJORNADA"), std::vector<std::string>{"J2"});
  // The slot of J2 starts at minute 900, and 900 / 60 = 15, hence 15:00. Had J1 been taken, its
  // 480 would have given 08:00.
  EXPECT_EQ(ReadColumn(world.work.path(), "DIASHORAST", "HORADESDE").front(), "15:00");
}

// Accented letters and a letter that Windows-1252 lacks, in every path: Windows hands the program
// its arguments in UTF-16, and they must not pass through the ANSI code page.
TEST(ImportCommandTest, PathsWithLettersBeyondAsciiAreTakenAsGiven) {
  CommandWorld world;
  // The folder and both files inside it carry such letters, so the input, the working directory
  // and the level table are each tried.
  const fs::path folder = world.files.path() / fs::path(u8"Año Łódź");
  const fs::path work = folder / fs::path(u8"Horário");
  fs::create_directories(work);
  const fs::path xml = folder / fs::path(u8"centro ñ.xml");
  const fs::path nivelex = folder / fs::path(u8"niveles Ł.dbf");
  fs::copy_file(world.Exchange({kMorning}), xml);
  fs::copy_file(world.nivelex, nivelex);

  const ProcessResult result =
      world.Import({Utf8(xml), "--workdir", Utf8(work), "--nivelex", Utf8(nivelex)});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // One value covers two paths: the table is read from the accented working directory, and its
  // level came from the level table with Ł in its name.
  EXPECT_EQ(ReadColumn(work, "CURSOST", "NIVEL"), std::vector<std::string>{"ESO"});

  // A message gives such a path back in UTF-8.
  const fs::path missing = folder / fs::path(u8"Señal");
  // The same files, but a working directory that was never created, so the path must travel into
  // the program and back out in the message.
  const ProcessResult refused =
      world.Import({Utf8(xml), "--workdir", Utf8(missing), "--nivelex", Utf8(nivelex)});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "No existe el directorio de trabajo: " + Utf8(missing) + "\nIndique el de Horadex con --workdir DIR o con la variable HORADEX_WORKDIR.\n");
}

// A path given with both kinds of separator comes back in messages with the system's one: on
// Windows a forward slash becomes a backslash.
TEST(ImportCommandTest, MessagesNameAPathWithOneKindOfSeparator) {
  CommandWorld world;
  // The slashes are appended as text to keep them as typed; joining with the path operator would
  // put in the system's separator.
  const ProcessResult result = world.Import({world.Exchange({kMorning}), "--workdir",
                                             Utf8(world.work.path()) + "/HTEMP/Datos",
                                             "--nivelex", world.nivelex.string()});
  EXPECT_EQ(result.exit_code, 1);
  // The expected path is joined by the path operator, so it carries the system's separator on
  // whichever platform the test runs.
  EXPECT_EQ(result.err,
            "No existe el directorio de trabajo: " + Utf8(world.work / "HTEMP" / "Datos") +
                "\nIndique el de Horadex con --workdir DIR o con la variable HORADEX_WORKDIR.\n");
}

}  // namespace
}  // namespace tha::test

namespace tha::test {
namespace {

// The example school's warnings: grouped in the summary; each one on its own line with --verbose.
TEST(ImportCommandTest, VerboseListsEveryWarningAfterTheGroupedSummary) {
  CommandWorld world;
  const std::string xml = Utf8(SourceDir() / "examples" / "centro-ejemplo.xml");
  // Template 301 is named outright so that the program has no need to ask. Both runs share this
  // line, so --verbose is the only difference between their arguments.
  const std::vector<std::string> line = {xml, "--workdir", Utf8(world.work.path()), "--template",
                                         "301", "--nivelex",
                                         Utf8(SourceDir() / "examples" / "NIVELEX.DBF")};
  const ProcessResult brief = world.Import(line);
  // Stops here on failure, since the second import needs the tables this one leaves.
  ASSERT_EQ(brief.exit_code, 0) << brief.err;
  // The count is of warnings, not of lines: one for the course without a level, two for changed
  // codes joined in a single line, and one for the sample level table make 4.
  EXPECT_NE(brief.out.find("; 4 avisos.\n"
                           "  - CURSOST: el curso 2º C.F.G.M. Sistemas Microinformáticos y Redes "
                           "(5212) no tiene fila en NIVELEX (X_OFERTAMATRIG 5212): NIVEL 'Niv' y "
                           "ESTUD vacío.\n"
                           "  - 2 códigos cambiados porque repetirían otro de su tabla: "
                           "ASIGNOMT: la actividad '10022' recibe '1001'; ASIGNOMT: la actividad "
                           "'10032' recibe '1007'.\n"
                           "  - NIVELEX.DBF es la tabla de niveles de ejemplo"),
            std::string::npos)
      << brief.out;
  // This heading belongs to the full report, which appears only with --verbose.
  EXPECT_EQ(brief.out.find("Avisos ("), std::string::npos) << brief.out;
  EXPECT_NE(brief.out.find("\nCada aviso, uno por línea: la misma orden con --verbose.\n"),
            std::string::npos)
      << brief.out;

  std::vector<std::string> verbose_line = line;
  verbose_line.push_back("--verbose");
  ProcessResult verbose = world.Import(verbose_line);
  ASSERT_EQ(verbose.exit_code, 0) << verbose.err;
  // The backup this import made of the first one's tables is named where it lies.
  const std::size_t backup = verbose.out.find("Copia de las tablas sustituidas: ");
  ASSERT_NE(backup, std::string::npos) << verbose.out;
  // Removes the whole line with its line break. The stored report has no such line, and the
  // comparison below needs the text on both sides of it to meet.
  verbose.out.erase(backup, verbose.out.find('\n', backup) + 1 - backup);
  // The same school again: nothing changes, as the summary says once; the report beneath it is
  // the first import's, but for the codes changed then, which are kept now and change nothing.
  std::string report = ReadFile(SourceDir() / "tests" / "data" / "example-school" / "report.txt");
  for (std::size_t at = report.find("  - ASIGNOMT.COD:"); at != std::string::npos;
       at = report.find("  - ASIGNOMT.COD:")) {
    // Erasing shifts what follows, so the loop searches again from the start until no such line is
    // left.
    report.erase(at, report.find('\n', at) + 1 - at);
  }
  ASSERT_NE(report.find("Avisos (4):\n"), std::string::npos);
  // Of the 4 warnings, the 2 about changed codes do not come back, which leaves 2. The 12 is the
  // length of the heading with its line break.
  report.replace(report.find("Avisos (4):\n"), 12, "Avisos (2):\n");
  // Looked for as one piece, so the report must follow the line on changes directly, with one
  // blank line between.
  EXPECT_NE(verbose.out.find("\nCambios: ninguno en las claves, los códigos ni los nombres.\n\n" +
                             report),
            std::string::npos)
      << verbose.out;
  EXPECT_EQ(verbose.out.find("Cambios: ninguno"), verbose.out.rfind("Cambios: ninguno"));

  // --verbose takes no value, so giving it one is a usage error.
  EXPECT_EQ(world.Import({xml, "--verbose=1"}).exit_code, 2);
}

}  // namespace
}  // namespace tha::test
