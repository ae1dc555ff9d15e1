// The corpus of bad inputs under tests/data/bad-input, and paths that do not exist or cannot be
// written: each run through the program ends normally with its Spanish message, and changes
// nothing in the working directory nor beside the input, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "import/import_fixtures.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;


struct Case {
  std::string file;
  std::string command;  // import or export
  std::string place;    // xml, nivelex or a working table's file name
  std::string message;
};

std::vector<Case> ReadCases() {
  std::ifstream in(SourceDir() / "tests" / "data" / "bad-input" / "casos.tsv");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> columns;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      columns.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    EXPECT_EQ(columns.size(), 4u) << line;
    if (columns.size() == 4) cases.push_back({columns[0], columns[1], columns[2], columns[3]});
  }
  return cases;
}

// A working directory that an earlier import and export left (tables and SOLUC), an
// exchange file with the output of an earlier export beside it, and a level table.
struct BadInputWorld {
  BadInputWorld() {
    WriteSchoolTables(work.path());
    WritePeriodos(work.path());
    WriteSoluc(work.path());
    WriteFile(exchange, kExchangeUtf8);
    WriteFile(school, ExchangeXml({{"CURSOS_DEL_CENTRO", {{"12", "1º ESO"}}},
                                   {"UNIDADES", {{"U1", "1ESO A", "12"}}}}));
    nivelex = WriteNivelex(levels.path(), {{12, "ESO", "Secundaria"}});
    const ProcessResult earlier =
        RunProgramLine({"export", exchange.string(), "--workdir", work.path().string()});
    EXPECT_EQ(earlier.exit_code, 0) << earlier.err;
  }

  ProcessResult Import(const fs::path& file, const fs::path& level_table) {
    return RunProgramLine({"import", file.string(), "--workdir", work.path().string(), "--nivelex",
                           level_table.string()});
  }
  ProcessResult Export(const fs::path& file) {
    return RunProgramLine({"export", file.string(), "--workdir", work.path().string()});
  }

  // Runs, and checks that the run ended normally with the message and changed nothing.
  void Expect(const std::function<ProcessResult()>& run, int exit_code,
              const std::string& message) {
    const Files work_before = Snapshot(work.path());
    const Files inputs_before = Snapshot(inputs.path());
    const Files levels_before = Snapshot(levels.path());
    const ProcessResult result = run();
    EXPECT_EQ(result.exit_code, exit_code) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Snapshot(work.path()) == work_before);
    EXPECT_TRUE(Snapshot(inputs.path()) == inputs_before);
    EXPECT_TRUE(Snapshot(levels.path()) == levels_before);
  }

  ScratchDir work, inputs, levels;
  fs::path exchange = inputs / "centro.xml";
  fs::path school = inputs / "escuela.xml";
  fs::path nivelex;
};

TEST(BadInputTest, EveryFileOfTheCorpusGivesItsMessageAndChangesNothing) {
  BadInputWorld world;
  const fs::path corpus = SourceDir() / "tests" / "data" / "bad-input";
  const std::vector<Case> cases = ReadCases();
  ASSERT_GE(cases.size(), 30u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadFile(corpus / c.file);
    if (c.place == "xml") {
      const fs::path file = world.inputs / c.file;
      WriteFile(file, bytes);
      world.Expect(
          [&] {
            return c.command == "import" ? world.Import(file, world.nivelex) : world.Export(file);
          },
          1, c.message);
      fs::remove(file);
    } else if (c.place == "nivelex") {
      const fs::path file = world.levels / c.file;
      WriteFile(file, bytes);
      world.Expect([&] { return world.Import(world.school, file); }, 1, c.message);
      fs::remove(file);
    } else {
      const fs::path table = world.work / c.place;
      const std::string good = ReadFile(table);
      WriteFile(table, bytes);
      world.Expect([&] { return world.Export(world.exchange); }, 1, c.message);
      WriteFile(table, good);
    }
  }
}

// A field of a type the program does not know, in a table it reads, does no harm as long as the
// run does not read that field: the output is the one without it.
TEST(BadInputTest, AFieldOfAnUnknownTypeThatTheRunDoesNotReadDoesNoHarm) {
  BadInputWorld world;
  const fs::path corpus = SourceDir() / "tests" / "data" / "bad-input";
  std::vector<MaskedOutput> outputs;
  for (const char* soluc : {"ok01-soluc-sin-campo-extra.dbf",
                            "ok02-soluc-campo-de-tipo-desconocido-sin-leer.dbf"}) {
    SCOPED_TRACE(soluc);
    WriteFile(world.work / "SOLUC.DBF", ReadFile(corpus / soluc));
    const fs::path output = world.inputs / "salida.xml";
    const ProcessResult result =
        RunProgramLine({"export", world.exchange.string(), "--workdir", world.work.path().string(),
                        "--output", output.string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    outputs.push_back(MaskFecha(ReadFile(output)));
    EXPECT_NE(outputs.back().bytes.find("ACTIVIDAD_1"), std::string::npos);
  }
  EXPECT_EQ(outputs[0].bytes, outputs[1].bytes);
}

TEST(BadInputTest, PathsThatDoNotExistOrCannotBeWrittenGiveTheirMessageAndChangeNothing) {
  BadInputWorld world;
  const fs::path missing = world.inputs / "no-existe";
  WriteFile(world.inputs / "archivo", "no es una carpeta");
  fs::create_directory(world.inputs / "carpeta.xml");
  const std::string work = world.work.path().string();
  const std::string exchange = world.exchange.string();
  const std::string nivelex = world.nivelex.string();
  struct PathCase {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  const std::vector<PathCase> cases = {
      {{"import", (missing / "centro.xml").string(), "--workdir", work, "--nivelex", nivelex},
       3, "No existe archivo\n"},
      {{"import", (world.inputs / "carpeta.xml").string(), "--workdir", work, "--nivelex", nivelex},
       3, "No existe archivo\n"},
      {{"import", exchange, "--workdir", work, "--nivelex", (missing / "NIVELEX.DBF").string()},
       3, "No existe la tabla de niveles: " + (missing / "NIVELEX.DBF").string() + "\n"},
      {{"import", exchange, "--workdir", missing.string(), "--nivelex", nivelex},
       1, "No existe el directorio de trabajo: " + missing.string()},
      {{"import", exchange, "--workdir", (world.inputs / "archivo").string(), "--nivelex", nivelex},
       1, "No existe el directorio de trabajo"},
      {{"export", (missing / "centro.xml").string(), "--workdir", work}, 3, "No existe archivo\n"},
      {{"export", exchange, "--workdir", missing.string()},
       1, "No existe el directorio de trabajo: " + missing.string()},
      {{"export", exchange, "--workdir", work, "--output", (missing / "salida.xml").string()},
       1, "No se puede escribir el archivo '" + (missing / "salida.xml").string() + "': no existe"},
      {{"export", exchange, "--workdir", work, "--output",
        (world.inputs / "archivo" / "salida.xml").string()},
       1, "': una parte de la ruta no es una carpeta"},
      {{"export", exchange, "--workdir", work, "--output", (world.inputs / "carpeta.xml").string()},
       1, "No se puede reemplazar el archivo '" + (world.inputs / "carpeta.xml").string() + "'"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ... " + c.args.back());
    world.Expect([&] { return RunProgramLine(c.args); }, c.exit_code, c.message);
  }

  // A file above the size any exchange file has, sparse, in a folder of its own: reading it back
  // for the snapshots would take minutes.
  ScratchDir huge_dir;
  const fs::path huge = huge_dir / "enorme.xml";
  WriteFile(huge, "<SERVICIO>");
  fs::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
  world.Expect(
      [&] {
        return RunProgramLine({"import", huge.string(), "--workdir", work, "--nivelex", nivelex});
      },
      1, "ocupa 1024 MB; un archivo de intercambio de Aulexa no pasa de 1024 MB.");
  EXPECT_EQ(std::distance(fs::directory_iterator(huge_dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::file_size(huge), (std::uintmax_t{1} << 30) + 1);
}

}  // namespace
}  // namespace tha::test
