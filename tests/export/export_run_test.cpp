// The export run from the file dialog to the saved file: preconditions, errors, and the tables
// and files it leaves behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "exchange/exchange_document.h"
#include "storage/file_system.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Compared whole with the host's message list, so wording, accent and final full stop all count.
constexpr const char* kPeriodosMessage =
    "ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de AULEXA.";

// Every working table can be opened exclusively again: the run released them all.
void ExpectTablesFree(const fs::path& directory) {
  // PERIODOS.DBF is not in this list, which lets the test that deletes it use this check too.
  // EXPECT_NO_THROW goes on after a failure, so one call reports every table still held, by file
  // name.
  for (const char* file : {"SOLUC.DBF", "GRUPOST.DBF", "CURSOST.DBF", "PROFT.DBF", "AULAT.DBF",
                           "ASIGNOMT.DBF", "DIASHORAST.DBF", "ASIGT.DBF"}) {
    dbase::Table table(directory, file);
    EXPECT_NO_THROW(table.Open(dbase::OpenMode::kExclusive)) << file;
  }
}

// Returns the text of the exception the run ends with. A run that throws nothing gives "(no
// error)" whatever its outcome, so a test expecting a message fails on a readable value.
std::string RunError(ExportWorld& world) {
  try {
    world.Run();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(ExportRun, FileDialogDecidesTheFileAndAMissingFileStopsTheRun) {
  ExportWorld world;
  // An empty answer stands for a cancelled dialog. With no earlier file to fall back on, the run
  // has nothing to export.
  world.host.file_answer.reset();
  EXPECT_EQ(world.Run(), RunOutcome::kFileMissing);
  EXPECT_EQ(world.host.messages, std::vector<std::string>{"No existe archivo"});
  // The run gives up before it touches the busy state at all, not even to set and clear it.
  EXPECT_EQ(world.host.busy_calls, 0);

  // A confirmed dialog replaces ArchivoXML; a later cancelled one exports that file again.
  world.host.file_answer = world.input.string();
  EXPECT_EQ(world.Run(), RunOutcome::kCompleted);
  EXPECT_EQ(world.context.archivo_xml, world.input.string());
  // Without this removal, the output of the run before would satisfy the existence check below.
  fs::remove(world.Output());
  world.host.file_answer.reset();
  EXPECT_EQ(world.Run(), RunOutcome::kCompleted);
  // The dialog was offered the file of the previous run, which is also the one exported when it is
  // cancelled.
  EXPECT_EQ(world.host.offered.back(), world.input.string());
  EXPECT_TRUE(fs::exists(world.Output()));

  // A confirmed path where no file is: nothing written, no hourglass left on.
  world.host.file_answer = (world.files / "otro.xml").string();
  EXPECT_EQ(world.Run(), RunOutcome::kFileMissing);
  EXPECT_EQ(world.host.messages.back(), "No existe archivo");
  // The default output name is the input's file name with a prefix, so otro.xml would have given
  // this one.
  EXPECT_FALSE(fs::exists(world.files / "ResultadoHoradexotro.xml"));
}

TEST(ExportRun, MissingPeriodosStopsWithItsMessageWritesNothingAndFreesTheTables) {
  ExportWorld world;
  fs::remove(world.work / "PERIODOS.DBF");
  // Taken after PERIODOS.DBF is removed, and of the directory holding input and output. Comparing
  // it whole catches a changed input as well as a new file.
  const auto before = Snapshot(world.files.path());

  EXPECT_EQ(world.Run(), RunOutcome::kStopped);
  EXPECT_EQ(world.host.messages, std::vector<std::string>{kPeriodosMessage});
  EXPECT_EQ(Snapshot(world.files.path()), before);
  EXPECT_FALSE(world.host.busy);
  ExpectTablesFree(world.work.path());
}

TEST(ExportRun, EmptyPeriodosLeavesTheDatesEmpty) {
  ExportWorld world;
  // The table exists but has no row, which must not count as the missing file that stops a run.
  WritePeriodos(world.work.path(), /*with_row=*/false);
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  ExchangeDocument written = ExchangeDocument::Load(world.Output());
  const auto dates = written.Xml().select_nodes(
      "//grupo_datos/dato[@nombre_dato='F_INICIO' or @nombre_dato='F_FIN']");
  // Guards the loop below, which would pass without checking anything if the query matched
  // nothing.
  EXPECT_EQ(dates.size(), 10u);
  for (const pugi::xpath_node& date : dates) {
    EXPECT_STREQ(date.node().text().get(), "") << date.node().attribute("nombre_dato").value();
  }
}

TEST(ExportRun, EmptyProftGivesAnEmptyHorariosRegulares) {
  ExportWorld world;
  // The field layout stays complete and just the rows go, so the run gets past its field checks.
  WriteTable(world.work.path(), "PROFT", tables::Proft(), {});
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  ExchangeDocument written = ExchangeDocument::Load(world.Output());
  const pugi::xml_node horarios =
      written.Xml()
          .select_node("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']")
          .node();
  // The section must still be written when there are no teachers, with a count of 0 and no
  // children.
  ASSERT_TRUE(horarios);
  EXPECT_STREQ(horarios.attribute("registros").value(), "0");
  EXPECT_FALSE(horarios.first_child());
  EXPECT_EQ(world.report.teachers, 0u);
}

TEST(ExportRun, OutputBesideTheInputReplacedByALaterRunInputUntouched) {
  ExportWorld world;
  EXPECT_EQ(world.Output(), world.files / "ResultadoHoradexcentro.xml");
  // Leftover content makes the first run replace a file, not just create one.
  WriteFile(world.Output(), "una salida anterior");
  const std::string input = ReadFile(world.input);

  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  // Both outputs go through MaskFecha, so what it masks cannot make two runs differ.
  const std::string first = MaskFecha(ReadFile(world.Output())).bytes;
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);
  EXPECT_EQ(MaskFecha(ReadFile(world.Output())).bytes, first);
  EXPECT_EQ(ReadFile(world.input), input);

  std::vector<std::string> names;
  for (const auto& [name, bytes] : Snapshot(world.files.path())) names.push_back(name);
  // An exact list, so a temporary file left behind would fail here. The capital R sorts before the
  // lower-case c.
  EXPECT_EQ(names, (std::vector<std::string>{"ResultadoHoradexcentro.xml", "centro.xml"}));

  ExportOptions options;
  options.output = world.files / "elegido.xml";
  ASSERT_EQ(world.Run(options), RunOutcome::kCompleted);
  // A chosen path changes where the output goes, not what is in it.
  EXPECT_EQ(MaskFecha(ReadFile(*options.output)).bytes, first);
}

TEST(ExportRun, OutputNeverReplacesTheInput) {
  ExportWorld world;
  ExportOptions options;
  options.output = world.input;
  const std::string input = ReadFile(world.input);
  EXPECT_THROW(world.Run(options), ExchangeError);
  // The exception alone is not enough: a run could throw after it had already overwritten the
  // file.
  EXPECT_EQ(ReadFile(world.input), input);
}

TEST(ExportRun, KeepsTheDeclarationAndEncodingOfTheInput) {
  ExportWorld world;
  WriteFile(world.input,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\">"
            "<dato nombre_dato=\"C_ANNO\">A\xF1o26</dato></grupo_datos></BLOQUE_DATOS>"
            "</SERVICIO>\n");
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  const std::string written = ReadFile(world.Output());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the file begins with this declaration.
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << written;
  EXPECT_NE(written.find("<dato nombre_dato=\"C_ANNO\">A\xF1o26</dato>"), std::string::npos);
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 1
  // would become part of the escape. \xF1 above needs no split, as o is no hex digit.
  EXPECT_NE(written.find("<dato nombre_dato=\"X_DEPENDENCIA\">\xD1" "1</dato>"),
            std::string::npos);  // Ñ1 from SOLUC
}

// Any of the eight tables held by another open ends the run with the layer's error: nothing is
// written and every table is free again afterwards.
TEST(ExportRun, ATableHeldElsewhereFailsCleanly) {
  for (const tables::WorkingTable& component :
       {tables::kSoluc, tables::kGrupost, tables::kCursost, tables::kProft, tables::kAulat,
        tables::kAsignomt, tables::kDiashorast, tables::kAsigt}) {
    SCOPED_TRACE(component.component);
    ExportWorld world;
    {
      // Lives in its own block so that it is gone before ExpectTablesFree, which would otherwise
      // trip over the test's own exclusive open.
      dbase::Table held(world.work.path(), std::string(component.file));
      held.Open(dbase::OpenMode::kExclusive);
      EXPECT_THROW(world.Run(), dbase::TableError);
    }
    EXPECT_FALSE(fs::exists(world.Output()));
    EXPECT_FALSE(world.host.busy);
    // The failure reaches the caller as an exception, not as a message to the user.
    EXPECT_TRUE(world.host.messages.empty());
    ExpectTablesFree(world.work.path());
  }
}

TEST(ExportRun, AMissingFieldNamesTheComponent) {
  struct Case {
    const char* table;
    std::vector<dbase::FieldSpec> fields;
    const char* error;
  };
  std::vector<dbase::FieldSpec> proft_without = tables::Proft();
  // Relies on F_TOMAPOS being last in the layout, as the erase below relies on HORADESDE being
  // seventh. If a layout changes, another field goes and the expected text no longer fits.
  proft_without.pop_back();  // F_TOMAPOS
  std::vector<dbase::FieldSpec> tramos_without = tables::Diashorast();
  tramos_without.erase(tramos_without.begin() + 6);  // HORADESDE
  // The expected texts start with the component's name, not the file's: PROFT is reported as
  // wwTableProfesor and DIASHORAST as wwTableTramos.
  const std::vector<Case> cases = {
      {"SOLUC", {{"DIA", dbase::FieldKind::kInteger, 11, 0}},
       "wwTableSoluc: No se encuentra el campo 'PROF'"},
      {"PROFT", proft_without, "wwTableProfesor: No se encuentra el campo 'F_TOMAPOS'"},
      {"DIASHORAST", tramos_without, "wwTableTramos: No se encuentra el campo 'HORADESDE'"},
  };
  for (const Case& c : cases) {
    ExportWorld world;
    // No rows are written, so the error must come from the table's structure and not from its
    // data.
    WriteTable(world.work.path(), c.table, c.fields, {});
    EXPECT_EQ(RunError(world), c.error);
    EXPECT_FALSE(fs::exists(world.Output()));
    ExpectTablesFree(world.work.path());
  }
}

TEST(ExportRun, ADocumentWithoutItsDataBlockIsRefusedBeforeAnythingIsWritten) {
  // The third document has the block under the wrong root, and the fourth has the block but
  // nothing in it, so it gets as far as the academic year.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<SERVICIO><BLOQUE_DATOS>", "no well-formed"},
      {"<SERVICIO><OTRO/></SERVICIO>", "BLOQUE_DATOS"},
      {"<OTRO><BLOQUE_DATOS><x/></BLOQUE_DATOS></OTRO>", "BLOQUE_DATOS"},
      {"<SERVICIO><BLOQUE_DATOS/></SERVICIO>", "año académico"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    ExportWorld world;
    WriteFile(world.input, xml);
    const std::string error = RunError(world);
    EXPECT_NE(error, "(no error)");
    // "no well-formed" is a marker, not expected text: for the document that does not parse, any
    // error will do.
    if (std::string(expected) != "no well-formed") {
      EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(world.Output()));
    EXPECT_FALSE(world.host.busy);
    ExpectTablesFree(world.work.path());
  }
}

// The exchange file is read before the tables, but a fault of the tables is still the one told
// when both have one: a table held elsewhere, or a SOLUC that Horadex has not written yet.
TEST(ExportRun, AFaultOfTheTablesIsToldBeforeOneOfTheDocument) {
  for (const char* xml : {"<SERVICIO><BLOQUE_DATOS>", "<SERVICIO><OTRO/></SERVICIO>"}) {
    SCOPED_TRACE(xml);
    {
      ExportWorld world;
      WriteFile(world.input, xml);
      dbase::Table held(world.work.path(), "ASIGT.DBF");
      held.Open(dbase::OpenMode::kExclusive);
      // The type tells the two faults apart, since the document here is faulty as well.
      EXPECT_THROW(world.Run(), dbase::TableError);
    }
    ExportWorld world;
    WriteFile(world.input, xml);
    fs::remove(world.work.path() / "SOLUC.DBF");
    const std::string error = RunError(world);
    // Neither document mentions SOLUC, so finding it in the text shows that the table's fault was
    // the one reported.
    EXPECT_NE(error.find("SOLUC"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(world.Output()));
  }
}

// The message names the slot and the field, so that the school knows which row to mend.
TEST(ExportRun, AClockThatIsNoNumberEndsTheRunNamingItsSlot) {
  // The first case fails in the hour of the start, and its message names 'ab' although 'cd' is no
  // number either. The second has a valid start and fails in the minutes of the end, '5ñ'.
  const struct {
    const char* horadesde;
    const char* horahasta;
    const char* error;
  } cases[] = {
      {"ab:cd", "08:55",
       "DIASHORAST, tramo '11': HORADESDE tiene 'ab:cd', que no es una hora válida ('ab' no es "
       "un valor entero válido)"},
      {"08:00", "08:5ñ",
       "DIASHORAST, tramo '11': HORAHASTA tiene '08:5ñ', que no es una hora válida ('5ñ' no es "
       "un valor entero válido)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.horahasta);
    ExportWorld world;
    // The messages identify the slot by DIHO, '11', and not by CODDIHO, '101'.
    WriteTable(world.work.path(), "DIASHORAST", tables::Diashorast(),
               {{{"DIHO", "11"}, {"CODDIHO", "101"}, {"DIA", "1"}, {"HORADESDE", c.horadesde},
                 {"HORAHASTA", c.horahasta}}});
    EXPECT_EQ(RunError(world), c.error);
    EXPECT_FALSE(fs::exists(world.Output()));
    ExpectTablesFree(world.work.path());
  }
}

TEST(ExportRun, ASecondRunInTheSameWorkingDirectoryIsRefused) {
  ExportWorld world;
  // The lock held here plays the part of the other run.
  auto other_run = files::DirectoryLock::TryAcquire(world.work.path());
  ASSERT_TRUE(other_run.has_value());
  EXPECT_EQ(RunError(world), "Otra conversión está trabajando en el directorio de trabajo '" +
                                 files::PathText(world.work.path()) + "'. Espere a que termine.");
  EXPECT_FALSE(fs::exists(world.Output()));
  other_run.reset();
  // Once the lock is released the same world completes, so the refused run left nothing behind
  // that blocks a later one.
  EXPECT_EQ(world.Run(), RunOutcome::kCompleted);
}

}  // namespace
}  // namespace tha::test
