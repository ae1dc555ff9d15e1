// A re-import during the year, through the real program: what it changes in the tables it
// replaces (codes that now name someone else above all), and a dry run that shows it first and
// writes nothing anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

using People = std::vector<Record>;

const Record kAna = {"E1", "01/09/2020", "Lengua", "García", "López", "Ana"};
const Record kAlberto = {"E2", "01/09/2021", "Lengua", "Gómez", "Luna", "Alberto"};
const Record kEva = {"E3", "01/09/2022", "Música", "Pérez", "Ruiz", "Eva"};

std::string School(const People& teachers, const std::vector<Record>& rooms,
                   const std::string& first_slot_start = "480") {
  return ExchangeXml({
      {"MATERIAS", {{"12", "M1", "Lengua"}}},
      {"EMPLEADOS", teachers},
      {"DEPENDENCIAS", rooms},
      {"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}}},
      {"UNIDADES", {{"U1", "1ESO A", "12"}}},
      {"JORNADAS_ESCOLARES", {{"J1", "Ordinaria", "01/09/2024", "30/06/2025"}}},
      {"TRAMOS_HORARIOS", {{"T1", "1ª", first_slot_start, "540", "J1"}}},
  });
}

// Every file under a folder, with its bytes, by its path inside it.
Files Tree(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = Utf8(fs::relative(entry.path(), folder));
    files.emplace_back(entry.is_regular_file() ? name : name + "/",
                       entry.is_regular_file() ? ReadFile(entry.path()) : "");
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct ReimportWorld {
  ReimportWorld() : nivelex(WriteNivelex(levels.path(), {{12, "ESO", "Secundaria"}})) {
    fs::create_directory(work);
    fs::create_directory(temporary);
    fs::create_directory(state);
  }

  // The program with its temporary and its own data folders inside the scratch folder, so that
  // the test sees everything it writes.
  ProcessResult Import(const std::string& xml, const std::vector<std::string>& more = {}) {
    WriteFile(file, xml);
    std::string line = WithVariable("TMPDIR", Utf8(temporary)) +
                       WithVariable("TMP", Utf8(temporary)) +
                       WithVariable("TEMP", Utf8(temporary)) +
                       WithVariable("XDG_STATE_HOME", Utf8(state)) +
                       WithVariable("LOCALAPPDATA", Utf8(state)) +
                       Quote(Utf8(ProgramPath("horadex-aulexa"))) + " import " + Quote(Utf8(file)) +
                       " --workdir " + Quote(Utf8(work)) + " --nivelex " + Quote(Utf8(nivelex));
    for (const std::string& arg : more) line += " " + Quote(arg);
    return RunCommand(line);
  }

  ScratchDir scratch;
  ScratchDir levels;
  fs::path work = scratch / "HTEMP";
  fs::path temporary = scratch / "tmp";
  fs::path state = scratch / "state";
  fs::path file = scratch / "centro.xml";
  fs::path nivelex;
};

// The lines of a summary from its first warning to its end.
std::string WarningsAndChangesOf(const std::string& out) {
  const std::size_t from = out.find('\n');
  const std::size_t to = out.find("\n\n");
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  return out.substr(from, to - from);
}

// Mid-year, a teacher leaves and another with her initials arrives: everyone else keeps the code
// the solved timetable knows them by, the leaver's lessons are named, and the newcomer gets a code
// no lesson uses.
TEST(ReimportTest, EveryKeyKeepsItsCodeAndTheSolvedTimetableStaysRight) {
  ReimportWorld world;
  ASSERT_EQ(world.Import(School({kAna, kAlberto, kEva}, {{"A1", "Aula 1"}, {"A2", "Aula 2"}}))
                .exit_code,
            0);
  EXPECT_EQ(ReadColumn(world.work, "PROFT", "ABREV"), (std::vector<std::string>{"GLA", "GLA1",
                                                                                "PRE"}));
  WriteSoluc(world.work);

  const ProcessResult again = world.Import(
      School({kAlberto, kEva}, {{"A1", "Aula 1 (planta baja)"}, {"A2", "Aula 2"}, {"A3", "Aula 3"}}),
      {"--verbose"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(ReadColumn(world.work, "PROFT", "ABREV"), (std::vector<std::string>{"GLA1", "PRE"}));
  EXPECT_NE(again.out.find(": 24 filas; 1 aviso.\n"
                           "  - SOLUC.DBF tiene 3 clases del profesor 'García López, Ana' (código "
                           "'GLA', clave 'E1'), que ya no está en el archivo de Aulexa: no se "
                           "exportarán.\n"
                           "Cambios respecto a las tablas anteriores:\n"
                           "  PROFT: 1 quitado\n"
                           "  AULAT: 1 nuevo, 1 renombrado\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("    - PROFT: quitado 'E1' (código 'GLA', 'García López, Ana')\n"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(again.out.find("cambia de dueño"), std::string::npos) << again.out;

  // GLA is still the leaver's in the solved timetable, and GLA1 Alberto's.
  const Record antonio = {"E4", "01/09/2025", "Lengua", "García", "Lara", "Antonio"};
  ASSERT_EQ(world.Import(School({kAlberto, kEva, antonio}, {{"A1", "Aula 1"}})).exit_code, 0);
  EXPECT_EQ(ReadColumn(world.work, "PROFT", "ABREV"),
            (std::vector<std::string>{"GLA1", "PRE", "GLA2"}));

  // A dry run keeps the codes as the import does.
  const ProcessResult check =
      world.Import(School({kEva, antonio}, {{"A1", "Aula 1"}}), {"--check"});
  ASSERT_EQ(check.exit_code, 0) << check.err;
  EXPECT_NE(check.out.find("  PROFT: 1 quitado\n"), std::string::npos) << check.out;
}

// With --fresh-codes every code is issued as a first import issues it: Alberto now gets Ana's
// code, and the solved timetable's lessons of GLA would go to him.
TEST(ReimportTest, FreshCodesListACodeThatNowNamesAnotherTeacherAndFlagTheSolution) {
  ReimportWorld world;
  const ProcessResult first =
      world.Import(School({kAna, kAlberto, kEva}, {{"A1", "Aula 1"}, {"A2", "Aula 2"}}));
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // Said once: in the summary, not again in the report beneath it.
  EXPECT_NE(first.out.find("\nCambios: no había tablas anteriores con las que comparar.\n"),
            std::string::npos)
      << first.out;
  EXPECT_EQ(first.out.find("Cambios: no había"), first.out.rfind("Cambios: no había"));
  WriteSoluc(world.work);

  const ProcessResult again = world.Import(
      School({kAlberto, kEva}, {{"A1", "Aula 1 (planta baja)"}, {"A2", "Aula 2"}, {"A3", "Aula 3"}}),
      {"--verbose", "--fresh-codes"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find(": 24 filas; 1 aviso.\n"
                           "  - SOLUC.DBF, el horario resuelto, se refiere a los códigos "
                           "anteriores, y hay códigos que ahora nombran a otras filas (PROFT). "
                           "Resuelva de nuevo el horario en Horadex antes de exportar.\n"
                           "Cambios respecto a las tablas anteriores:\n"
                           "  PROFT: 1 quitado, 1 cambia de código, 1 código cambia de dueño\n"
                           "  AULAT: 1 nuevo, 1 renombrado\n"),
            std::string::npos)
      << again.out;
  for (const char* detail : {
           "    - PROFT: el código 'GLA' era de 'E1' ('García López, Ana') y ahora es de 'E2' "
           "('Gómez Luna, Alberto')\n",
           "    - PROFT: 'E2' ('Gómez Luna, Alberto') cambia del código 'GLA1' al 'GLA'\n",
           "    - PROFT: quitado 'E1' (código 'GLA', 'García López, Ana')\n",
           "    - AULAT: 'A1' (código 'A1') se llamaba 'Aula 1' y ahora 'Aula 1 (planta baja)'\n",
           "    - AULAT: nuevo 'A3' (código 'A3', 'Aula 3')\n"}) {
    EXPECT_NE(again.out.find(detail), std::string::npos) << detail << again.out;
  }
  EXPECT_NE(again.out.find("Avisos (1):\n  - SOLUC.DBF, el horario resuelto"), std::string::npos)
      << again.out;

  // Without SOLUC the same change is listed, with nothing to solve again.
  fs::remove(world.work / "SOLUC.DBF");
  const ProcessResult back =
      world.Import(School({kAna, kAlberto, kEva}, {{"A1", "Aula 1"}}), {"--fresh-codes"});
  ASSERT_EQ(back.exit_code, 0) << back.err;
  EXPECT_NE(back.out.find("  PROFT: 1 nuevo, 1 cambia de código, 1 código cambia de dueño\n"),
            std::string::npos)
      << back.out;
  EXPECT_EQ(back.out.find("SOLUC.DBF"), std::string::npos) << back.out;
}

TEST(ReimportTest, ADryRunTellsWhatTheImportWouldDoAndWritesNothingAnywhere) {
  ReimportWorld world;
  const std::string before = School({kAna, kAlberto, kEva}, {{"A1", "Aula 1"}});
  const std::string after = School({kAlberto, kEva}, {{"A1", "Aula 1"}});
  ASSERT_EQ(world.Import(before).exit_code, 0);
  WriteSoluc(world.work);

  const Files work = Tree(world.work);
  const Files temporary = Tree(world.temporary);
  const Files state = Tree(world.state);
  const ProcessResult check = world.Import(after, {"--check"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.err, "Comprobación finalizada: no se ha modificado nada\n");
  EXPECT_EQ(check.out.rfind("Comprobación de " + Utf8(fs::absolute(world.work)) +
                                ", sin escribir nada: se escribirían ",
                            0),
            0u)
      << check.out;
  EXPECT_NE(check.out.find("\n\nComprobación: no se ha escrito nada; la importación escribiría:\n"
                           "  ASIGNOMT    1 fila\n"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(Tree(world.work) == work);
  EXPECT_TRUE(Tree(world.temporary) == temporary);
  EXPECT_TRUE(Tree(world.state) == state);

  // The import itself then finds the same changes and warnings.
  const ProcessResult import = world.Import(after);
  ASSERT_EQ(import.exit_code, 0) << import.err;
  EXPECT_NE(WarningsAndChangesOf(check.out), "");
  EXPECT_EQ(WarningsAndChangesOf(check.out), WarningsAndChangesOf(import.out));
  EXPECT_NE(WarningsAndChangesOf(check.out).find("SOLUC.DBF"), std::string::npos) << check.out;

  // A dry run ends as the import would: a slot's start that is not a number stops both.
  const Files now = Tree(world.work);
  const std::string wrong = School({kAlberto, kEva}, {{"A1", "Aula 1"}}, "8:00");
  const ProcessResult refused_check = world.Import(wrong, {"--check"});
  const ProcessResult refused = world.Import(wrong);
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_EQ(refused_check.exit_code, refused.exit_code);
  EXPECT_EQ(refused_check.err, refused.err);
  EXPECT_TRUE(Tree(world.work) == now);
}

}  // namespace
}  // namespace tha::test
