// The import run: its preconditions and messages, and the working tables it replaces as a set.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "import/import_fixtures.h"
#include "import/template_choice.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Drives RunImport from start to finish against scratch directories and a fake host. School builds
// the sections that Exchange writes out as an XML document, Run gives that file to the host as the
// dialog's answer, and the tests compare the outcome, the host's recorded messages and snapshots
// of the working directory. A RunWorld keeps its context, host and report from one Run to the
// next, so a second run meets the path and the tables left by the first, and the host's counters
// add up. School's subjects and units refer to course 12, so another course_key alters the course
// record alone.
std::vector<Section> School(const std::string& course_key = "12") {
  return {
      {"MATERIAS", {{"12", "M1", "Lengua"}, {"12", "M2", "Matemáticas"}}},
      {"ACTIVIDADES", {{"A", "7", "Guardia"}}},
      {"EMPLEADOS", {{"E1", "2024-09-01", "Lengua", "García", "López", "Ana"}}},
      {"DEPENDENCIAS", {{"A1", "Aula 1"}}},
      {"CURSOS_DEL_CENTRO", {{course_key, "1º ESO"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}, {"U2", "1ESO B", "12"}}},
      {"JORNADAS_ESCOLARES", {{"J1", "Jornada ordinaria", "01/09/2024", "30/06/2025"}}},
      {"TRAMOS_HORARIOS", {{"T1", "1ª", "480", "540", "J1"}, {"T2", "2ª", "540", "600", "J1"}}},
  };
}


// A directory's files, with the date of last update (bytes 1 to 3 of a table) blanked.
Files WithoutTableDates(Files files) {
  // Two runs on either side of midnight would differ in these bytes alone. The size check keeps
  // replace from throwing on an empty file and from lengthening one too short to hold the date.
  for (auto& [name, bytes] : files) {
    if (name.ends_with(".DBF") && bytes.size() > 3) bytes.replace(1, 3, 3, '\0');
  }
  return files;
}

// Looks at the top level only, and one subdirectory is enough for true. Tests use it after a run,
// completed or failed, to show that no folder of the run stayed behind.
bool HasRunFolders(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_directory()) return true;
  }
  return false;
}

// A program directory with its level table, a working directory, and a host.
struct RunWorld {
  // The members are declared further down but already built when this body runs, so the scratch
  // directories exist before the table is written. Course 12 is the one row of the level table, so
  // a course with any other key has no level.
  RunWorld() {
    WriteNivelex(program.path(), {{12, "ESO", "Secundaria"}});
    // The level table is found whatever the case of its name.
    fs::rename(program / "NIVELEX.DBF", program / "nivelex.dbf");
    context.working_directory = work.path();
    context.program_directory = program.path();
  }
  // The document goes to files_dir, not to the working directory, so it does not show up in
  // snapshots of the tables. A test that wants a second document beside the first passes its own
  // name.
  fs::path Exchange(const std::vector<Section>& sections, const std::string& name = "centro.xml") {
    const fs::path file = files_dir / name;
    WriteFile(file, ExchangeXml(sections));
    return file;
  }
  // An empty choice stands for a cancelled dialog, after which the run falls back on the path kept
  // in context.archivo_xml, if there is one. The same report object goes into each run, so copy
  // what must be compared before running again.
  RunOutcome Run(const std::optional<fs::path>& chosen, const ImportOptions& options = {}) {
    host.file_answer =
        chosen ? std::optional<std::string>(files::PathText(*chosen)) : std::nullopt;
    return RunImport(context, host, &report, options);
  }

  ScratchDir program;
  ScratchDir work;
  ScratchDir files_dir;
  RunContext context;
  FakeHost host;
  ImportReport report;
};

TEST(ImportRunTest, AMissingExchangeFileOrLevelTableStopsBeforeAnything) {
  RunWorld world;
  // A first dialog cancelled: nothing chosen yet.
  EXPECT_EQ(world.Run(std::nullopt), RunOutcome::kFileMissing);
  // Nothing is kept in the context yet, so the dialog was offered an empty path.
  EXPECT_EQ(world.host.offered, std::vector<std::string>{""});

  // A confirmed path replaces the one kept, even when nothing is there.
  const fs::path missing = world.files_dir / "no.xml";
  EXPECT_EQ(world.Run(missing), RunOutcome::kFileMissing);
  EXPECT_EQ(world.context.archivo_xml, files::PathText(missing));

  const fs::path exchange = world.Exchange(School());
  // This level table does not exist, although the program directory still has its own. The run
  // must stop all the same instead of falling back on that one.
  ImportOptions elsewhere;
  elsewhere.nivelex = world.files_dir / "NIVELEX.DBF";
  EXPECT_EQ(world.Run(exchange, elsewhere), RunOutcome::kStopped);
  // With the options left at their defaults the program's own table is the one looked for, so
  // removing it brings up the message about reinstalling.
  fs::remove(world.program / "nivelex.dbf");
  EXPECT_EQ(world.Run(exchange), RunOutcome::kStopped);

  // A level table the person named is named back; only the program's own asks to reinstall.
  const std::vector<std::string> expected = {
      "No existe archivo", "No existe archivo",
      "No existe la tabla de niveles: " + files::PathText(*elsewhere.nivelex),
      "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale TRANSHORADEXAULEXA"};
  EXPECT_EQ(world.host.messages, expected);
  // Beneath "No existe archivo", the file that was looked for.
  EXPECT_EQ(world.host.summaries[1], "Archivo buscado: " + files::PathText(missing));
  // All four attempts ended before the host was told to show itself as busy, and none of them left
  // a file in the working directory.
  EXPECT_EQ(world.host.busy_calls, 0);
  EXPECT_TRUE(Snapshot(world.work.path()).empty());
}

TEST(ImportRunTest, ACompletedRunReplacesTheSetAndReports) {
  RunWorld world;
  // Four leftovers with two fates: the old ASIGNOMT table is rewritten, its index and JORNADAS.DBF
  // disappear, and SOLUC.DBF, which is no part of the set, must keep its content.
  WriteFile(world.work / "ASIGNOMT.DBF", "old table");
  WriteFile(world.work / "ASIGNOMT.MDX", "old index of Horadex");
  WriteFile(world.work / "JORNADAS.DBF", "old");
  WriteFile(world.work / "SOLUC.DBF", "Horadex's solution");

  EXPECT_EQ(world.Run(world.Exchange(School())), RunOutcome::kCompleted);

  EXPECT_EQ(world.host.messages, std::vector<std::string>{"Proceso finalizado"});
  EXPECT_EQ(world.host.details, std::vector<std::string>{world.report.Text()});
  // Two calls with the flag false at the end: the busy state was switched on once and off once.
  EXPECT_EQ(world.host.busy_calls, 2);
  EXPECT_FALSE(world.host.busy);

  std::vector<std::string> names;
  for (const auto& [name, bytes] : Snapshot(world.work.path())) {
    // Names with a leading dot are left out, so the comparison covers the visible tables and not
    // any hidden file in the directory.
    if (!name.starts_with(".")) names.push_back(name);
  }
  // The comparison depends on order, so the list follows byte order: '.' sorts before '2', which
  // puts DIASHORAST.DBF ahead of DIASHORAST2.DBF.
  const std::vector<std::string> expected_names = {
      "ASIGNOMT.DBF", "ASIGT.DBF",   "AULAT.DBF",   "CURSOST.DBF", "DIASHORAST.DBF",
      "DIASHORAST2.DBF", "GRUPOST.DBF", "PERIODOS.DBF", "PROFT.DBF",   "SOLUC.DBF"};
  EXPECT_EQ(names, expected_names);
  EXPECT_EQ(ReadFile(world.work / "SOLUC.DBF"), "Horadex's solution");
  EXPECT_FALSE(HasRunFolders(world.work.path()));

  // The counts follow from School: ASIGNOMT has 2 subjects plus 1 activity, ASIGT has 2 subjects
  // for each of 2 units, which is 4, and both slot tables have 2 slots on 7 days, which is 14.
  const std::vector<std::pair<std::string, std::size_t>> rows = {
      {"ASIGNOMT", 3}, {"PROFT", 1},       {"AULAT", 1},       {"CURSOST", 1},  {"GRUPOST", 2},
      {"ASIGT", 4},    {"DIASHORAST", 14}, {"DIASHORAST2", 14}, {"PERIODOS", 1}};
  EXPECT_EQ(world.report.rows, rows);
  EXPECT_EQ(world.report.selected_jornada, "J1");
  // Both unit names begin with '1ESO', so the second one gives up its fourth character for a digit
  // to stay distinct.
  EXPECT_EQ(ReadColumn(world.work.path(), "GRUPOST", "ABREV"),
            (std::vector<std::string>{"1ESO", "1ES1"}));
  EXPECT_NE(world.report.Text().find("ASIGT"), std::string::npos);
}

TEST(ImportRunTest, TwoRunsWriteTheSameTablesAndACancelledDialogReusesTheFile) {
  RunWorld world;
  ASSERT_EQ(world.Run(world.Exchange(School())), RunOutcome::kCompleted);
  const Files first = WithoutTableDates(Snapshot(world.work.path()));
  // The first run kept its path in the context, so cancelling here means the same file again, not
  // kFileMissing as when nothing was chosen before.
  ASSERT_EQ(world.Run(std::nullopt), RunOutcome::kCompleted);
  EXPECT_EQ(WithoutTableDates(Snapshot(world.work.path())), first);
}

TEST(ImportRunTest, AFailingRunLeavesTheEarlierTablesByteIdentical) {
  RunWorld world;
  ASSERT_EQ(world.Run(world.Exchange(School())), RunOutcome::kCompleted);
  const Files before = Snapshot(world.work.path());

  try {
    // The key '1x' cannot be read as a whole number. The document has a name of its own, so the
    // good one from the first run is not overwritten.
    world.Run(world.Exchange(School("1x"), "otro.xml"));
    FAIL() << "no error";
  } catch (const dbase::ConversionError& error) {
    EXPECT_EQ(std::string(error.what()), "'1x' no es un valor entero válido");
  }
  // The dates are not blanked here: a failed run must not have rewritten the tables at all, so
  // every byte has to match.
  EXPECT_EQ(Snapshot(world.work.path()), before);
  EXPECT_FALSE(HasRunFolders(world.work.path()));
  // The error leaves RunImport as an exception, and the busy state must be cleared on that way out
  // too.
  EXPECT_FALSE(world.host.busy);
  EXPECT_EQ(world.host.messages.size(), 1u);  // only the first run's "Proceso finalizado"
}

TEST(ImportRunTest, ATableInUseStopsTheRunWithTheEarlierTablesIntact) {
  RunWorld world;
  ASSERT_EQ(world.Run(world.Exchange(School())), RunOutcome::kCompleted);
  const Files before = Snapshot(world.work.path());
  // Even a shared lock on one table of the set is enough to stop the run. PROFT stands in the
  // middle of the set, so a replacement done table by table without undoing would show in the
  // snapshot.
  files::LockedFile held = files::LockedFile::Open(world.work / "PROFT.DBF", files::LockMode::kShared);

  EXPECT_THROW(world.Run(std::nullopt), files::FileError);
  // Released before the snapshot, so that the test's own lock plays no part in reading the tables
  // back.
  held.Close();
  EXPECT_EQ(Snapshot(world.work.path()), before);
  EXPECT_FALSE(HasRunFolders(world.work.path()));
}

TEST(ImportRunTest, FilesThatAreNoExchangeDocumentAreRefusedBeforeAnythingIsWritten) {
  RunWorld world;
  ASSERT_EQ(world.Run(world.Exchange(School())), RunOutcome::kCompleted);
  const Files before = Snapshot(world.work.path());

  // Three ways to fail: a wrong root element around the right block, the right root without its
  // BLOQUE_DATOS, and XML whose tags do not match.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"otro.xml", "<?xml version=\"1.0\"?><OTRO><BLOQUE_DATOS/></OTRO>"},
      {"sin_bloque.xml", "<SERVICIO><grupo_datos seq=\"MATERIAS\"/></SERVICIO>"},
      {"roto.xml", "<SERVICIO><BLOQUE_DATOS></SERVICIO>"}};
  for (const auto& [name, xml] : files) {
    WriteFile(world.files_dir / name, xml);
    try {
      world.Run(world.files_dir / name);
      // ADD_FAILURE does not leave the test, so the remaining documents are still tried; FAIL
      // would return at the first one.
      ADD_FAILURE() << name << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(Snapshot(world.work.path()), before);
  EXPECT_EQ(world.host.busy_calls, 2);  // the first run's only
}

TEST(ImportRunTest, AMissingWorkingDirectoryIsNamed) {
  RunWorld world;
  // The parent directory exists and only HTEMP is missing, so creating it would have been
  // possible. The last check of the test shows that the run does not do so.
  world.context.working_directory = world.work / "HTEMP";
  try {
    world.Run(world.Exchange(School()));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "No existe el directorio de trabajo: " + files::PathText(world.work / "HTEMP"));
  }
  EXPECT_FALSE(fs::exists(world.work / "HTEMP"));
}

// Starts a second import into the same working directory while the first asks for its template.
class NestingHost : public FakeHost {
 public:
  // The test fills this with a copy of the outer context and an exchange path, so the inner run
  // gets as far as the working directory without needing an answer from its own dialog.
  RunContext inner_context;
  std::string inner_error;
  // The outer run is in progress when it asks this question, which makes the overlap certain
  // without threads. The inner error is caught and stored here, because letting it escape would
  // break off the outer run, which has to complete.
  std::string ChooseTemplate(const TemplateChoice& choice) override {
    FakeHost inner;
    try {
      RunImport(inner_context, inner);
    } catch (const std::runtime_error& error) {
      inner_error = error.what();
    }
    return FakeHost::ChooseTemplate(choice);
  }
};

TEST(ImportRunTest, ASecondRunIntoTheSameWorkingDirectoryIsRefused) {
  RunWorld world;
  std::vector<Section> school = School();
  // Index 6 is JORNADAS_ESCOLARES in School's order. With a single template the question is never
  // asked and the inner run would not start, so a second one is added.
  school[6].records.push_back({"J2", "Jornada de tarde", "01/09/2024", "30/06/2025"});
  const fs::path exchange = world.Exchange(school);

  NestingHost host;
  host.file_answer = files::PathText(exchange);
  host.template_answer = "J1";
  host.inner_context = world.context;
  host.inner_context.archivo_xml = files::PathText(exchange);
  EXPECT_EQ(RunImport(world.context, host), RunOutcome::kCompleted);
  EXPECT_EQ(host.inner_error, "Otra conversión está trabajando en el directorio de trabajo '" +
                                  files::PathText(world.work.path()) + "'. Espere a que termine.");
  // The inner run has a host of its own, so this counts the outer run's question alone.
  EXPECT_EQ(host.template_questions, 1);
}

}  // namespace
}  // namespace tha::test

namespace tha::test {
namespace {

// A school with many warnings of several kinds: the summary gives a line to each kind, the ones
// that change what the timetable product receives first, with at most three examples; the details
// keep every warning.
TEST(ImportReportTest, TheSummaryGroupsTheWarningsByKind) {
  RunWorld world;
  // Course 23 has no unit in this school, so these six subjects give six warnings of one kind. The
  // subject added after them belongs to course 12, which has a unit, and fails for its empty name
  // instead.
  std::vector<Record> subjects;
  for (const char* name : {"Latín", "Griego", "Filosofía", "Economía", "Dibujo", "Francés"}) {
    subjects.push_back({"23", std::string("K") + name, name});
  }
  subjects.push_back({"12", "KVacía", ""});
  std::vector<Record> teachers;
  // Each key has eleven characters and differs from the others in the last one, which is lost when
  // the key is cut. That gives five warnings of one kind.
  for (int i = 1; i <= 5; ++i) {
    teachers.push_back({"1000000000" + std::to_string(i), "2024-09-01", "Lengua", "García",
                        "López", "Ana"});
  }
  const fs::path file = world.Exchange({
      {"MATERIAS", subjects},
      {"EMPLEADOS", teachers},
      {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}, {"20", "2º ESO"}, {"21", "3º ESO"},
                             {"22", "4º ESO"}, {"23", "1º BACH"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}}},
      {"JORNADAS_ESCOLARES", {{"J1", "Jornada ordinaria", "01/09/2024", "30/06/2025"}}},
  });
  ASSERT_EQ(world.Run(file), RunOutcome::kCompleted);

  const std::string summary = world.report.Summary();
  // Drops the first line, which holds the counts and is checked separately below. A summary
  // without a line break would make substr throw, which also fails the test.
  const std::string lines = summary.substr(summary.find('\n'));
  EXPECT_EQ(lines,
            "\n  - ASIGT: la materia '' (clave 'KVacía') de 1º ESO (12) no tiene asignaciones: "
            "su código está vacío."
            "\n  - 6 materias sin asignaciones en ASIGT, de un curso sin unidades: 'Latín' de "
            "1º BACH (23); 'Griego' de 1º BACH (23); 'Filosofía' de 1º BACH (23) y 3 más."
            "\n  - 4 cursos sin fila en NIVELEX (NIVEL 'Niv' y ESTUD vacío): 2º ESO (20); "
            "3º ESO (21); 4º ESO (22) y 1 más."
            "\n  - La plantilla 'J1' no tiene tramos horarios: DIASHORAST queda vacía."
            "\n  - 5 claves cortadas a la anchura de su campo: PROFT.X_EMPLEADO '10000000001'; "
            "PROFT.X_EMPLEADO '10000000002'; PROFT.X_EMPLEADO '10000000003' y 2 más."
            "\nCambios: no había tablas anteriores con las que comparar.")
      << summary;
  // The total is 1 empty code, 6 subjects without units, 4 courses without a level, 1 template
  // without slots and 5 cut keys, which makes 17.
  EXPECT_NE(summary.find("; 17 avisos.\n"), std::string::npos) << summary;

  // The details list every one of them, as they arose.
  EXPECT_EQ(world.host.summaries.back(), summary);
  const std::string details = world.host.details.back();
  EXPECT_NE(details.find("Avisos (17):\n"), std::string::npos) << details;
  for (const Warning& warning : world.report.warnings) {
    EXPECT_NE(details.find("  - " + warning.text + "\n"), std::string::npos) << warning.text;
  }
  // 'Francés' is the sixth subject, hidden behind 'y 3 más' in the summary, so finding it here
  // shows that the details do not shorten the list.
  EXPECT_NE(details.find("la materia 'Francés' (clave 'KFrancés') de 1º BACH (23) no tiene "
                         "asignaciones"),
            std::string::npos)
      << details;
}

// Re-importing the file the tables came from changes nothing, where the short-code rule had most
// to do: subject names alike in the table's 40 characters, teachers with the same initials, rooms
// without a code of the platform, an activity whose key is cut to 4 characters.
TEST(ImportRunTest, ReimportingTheSameFileKeepsEveryTableAsItWas) {
  RunWorld world;
  // These characters fill the field, so the endings ' uno' and ' dos' fall outside it and the two
  // stored names become equal.
  const std::string forty(40, 'x');
  const fs::path file = world.Exchange({
      {"MATERIAS", {{"12", "M1", forty + " uno"}, {"12", "M2", forty + " dos"},
                    {"12", "M3", "Lengua"}}},
      {"ACTIVIDADES", {{"A", "10002", "Guardia"}, {"A", "10003", "Recreo"}}},
      {"EMPLEADOS", {{"E1", "2024-09-01", "Lengua", "García", "López", "Ana"},
                     {"E2", "2024-09-01", "Lengua", "Gómez", "Luna", "Alberto"},
                     {"", "", "Lengua", "Gil", "Lara", "Ángel"}}},
      {"DEPENDENCIAS", {{"", "Laboratorio de Física"}, {"", "Laboratorio de Química"}}},
      {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}, {"U2", "1ESO B", "12"}}},
      {"JORNADAS_ESCOLARES", {{"J1", "Jornada ordinaria", "01/09/2024", "30/06/2025"}}},
      {"TRAMOS_HORARIOS", {{"T1", "1ª", "480", "540", "J1"}}},
  });
  ASSERT_EQ(world.Run(file), RunOutcome::kCompleted);
  const Files first = Tables(world.work.path());
  // Taken before the second run, which receives the same report object.
  const std::size_t warnings = world.report.warnings.size();
  ASSERT_EQ(world.Run(file), RunOutcome::kCompleted);
  EXPECT_EQ(Tables(world.work.path()), first);
  EXPECT_EQ(world.report.changes.SummaryLines(),
            std::vector<std::string>{"Cambios: ninguno en las claves, los códigos ni los nombres."});
  // The second run may warn less than the first, but never more.
  EXPECT_LE(world.report.warnings.size(), warnings);
}

}  // namespace
}  // namespace tha::test
