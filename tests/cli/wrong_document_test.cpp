// A file that is not an export of the platform is refused before anything is written: the
// program's own result for the platform, and a document without data in any section the import
// reads. A document with some of the sections still imports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

TEST(WrongDocumentTest, IsRefusedAndTheWorkingDirectoryStaysAsItWas) {
  ExportWorld world;
  const fs::path nivelex = WriteNivelex(world.files.path(), {{12, "ESO", "Secundaria"}});
  const std::string work = world.work.path().string();
  ASSERT_EQ(RunProgramLine({"export", world.input.string(), "--workdir", work}).exit_code, 0);

  const fs::path no_sections = world.files / "sin-secciones.xml";
  WriteFile(no_sections,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO><BLOQUE_DATOS>"
            "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2026</dato>"
            "</grupo_datos><grupo_datos seq=\"MATERIAS\"/></BLOQUE_DATOS></SERVICIO>");
  const struct {
    fs::path file;
    std::string message;
  } cases[] = {
      {world.Output(), "es un resultado de TransHoradexAulexa con los horarios para importar en "
                       "Aulexa, no un archivo exportado por Aulexa"},
      {no_sections, "no tiene datos en ninguna de las secciones que se importan (MATERIAS, "},
  };
  for (const auto& c : cases) {
    const Files before = Snapshot(world.work.path());
    const ProcessResult result = RunProgramLine(
        {"import", c.file.string(), "--workdir", work, "--nivelex", nivelex.string()});
    EXPECT_EQ(result.exit_code, 1) << c.file;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No se ha modificado ninguna tabla."), std::string::npos);
    EXPECT_TRUE(Snapshot(world.work.path()) == before) << c.file;
  }

  // Subjects alone are a platform export still: they import, with the other tables empty.
  const fs::path subjects_only = world.files / "solo-materias.xml";
  WriteFile(subjects_only, ExchangeXml({{"MATERIAS", {{"12", "M1", "Lengua"}}}}));
  const ProcessResult imported = RunProgramLine(
      {"import", subjects_only.string(), "--workdir", work, "--nivelex", nivelex.string()});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(ReadColumn(world.work.path(), "ASIGNOMT", "NOMBRE"), std::vector<std::string>{"Lengua"});
}

}  // namespace
}  // namespace tha::test
