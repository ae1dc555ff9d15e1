// Fuzz target: the export run over the example school's working tables with one table, or the
// exchange file, replaced by the input (its first byte chooses which, the rest is the file). A run
// either writes its whole output or throws an error and writes nothing; it never changes a table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "export/export_run.h"
#include "dbase/dbase.h"
#include "fuzz/fuzz_support.h"
#include "import/import_run.h"
#include "samples/example_nivelex.h"

namespace fs = std::filesystem;
using tha::dbase::FieldKind;
using tha::dbase::OpenMode;
using tha::dbase::Table;

namespace {

constexpr std::array<const char*, 9> kTables = {"SOLUC.DBF",  "GRUPOST.DBF",  "CURSOST.DBF",
                                                "PROFT.DBF",  "AULAT.DBF",    "ASIGNOMT.DBF",
                                                "DIASHORAST.DBF", "ASIGT.DBF", "PERIODOS.DBF"};

// A small solved timetable in the timetable product's layout: every assignment of the first
// teachers placed in the first slots, one lesson without a day and one without a room.
void WriteSoluc(const fs::path& work) {
  tha::dbase::CreateTable(work, "SOLUC",
                          {{"PROF", FieldKind::kText, 4},
                           {"DIA", FieldKind::kFloat, 2, 0},
                           {"HORA", FieldKind::kFloat, 2, 0},
                           {"ASIG", FieldKind::kText, 4},
                           {"CODGRUPO", FieldKind::kText, 4},
                           {"TAREA", FieldKind::kText, 12},
                           {"AULA", FieldKind::kText, 4}});
  std::vector<std::string> teachers;
  {
    Table proft(work, "PROFT.DBF");
    proft.Open(OpenMode::kShared);
    for (proft.First(); !proft.Eof() && teachers.size() < 6; proft.Next()) {
      teachers.push_back(proft.AsText("ABREV"));
    }
  }
  Table asigt(work, "ASIGT.DBF");
  asigt.Open(OpenMode::kShared);
  Table soluc(work, "SOLUC.DBF");
  soluc.Open(OpenMode::kExclusive);
  int lesson = 0;
  for (asigt.First(); !asigt.Eof() && lesson < 40; asigt.Next(), ++lesson) {
    soluc.Append();
    soluc.SetText("PROF", teachers[static_cast<std::size_t>(lesson) % teachers.size()]);
    if (lesson != 3) {
      soluc.SetInteger("DIA", 1 + lesson % 5);
      soluc.SetInteger("HORA", 1 + lesson / 5 % 6);
    }
    soluc.SetText("ASIG", asigt.AsText("CASIG"));
    soluc.SetText("CODGRUPO", asigt.AsText("CGRUP"));
    if (lesson != 5) soluc.SetText("AULA", "A1");
    soluc.Post();
  }
}

fs::path Example() { return tha::fuzz::SourceDirectory() / "examples" / "centro-ejemplo.xml"; }

// The example school imported once, with its SOLUC.
fs::path BaseWorkingDirectory(const fs::path& root) {
  const fs::path base = root / "base";
  fs::create_directories(base);
  tha::RunContext context{base, root, Example().string()};
  tha::fuzz::QuietHost host(Example().string());
  tha::ImportOptions options;
  options.nivelex = tha::fuzz::SourceDirectory() / "examples" / "NIVELEX.DBF";
  tha::RunImport(context, host, nullptr, options);
  WriteSoluc(base);
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = tha::fuzz::ScratchDirectory("export");
  static const fs::path base = BaseWorkingDirectory(root);
  if (size == 0) return 0;
  const fs::path work = root / "work";
  fs::remove_all(work);
  tha::fuzz::CopyFiles(base, work);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t choice = data[0] % (kTables.size() + 1);
  fs::path exchange = Example();
  if (choice == kTables.size()) {
    exchange = root / "centro.xml";
    tha::fuzz::WriteBytes(exchange, rest);
  } else {
    tha::fuzz::WriteBytes(work / kTables[choice], rest);
  }
  const tha::fuzz::Snapshot tables = tha::fuzz::Take(work);

  const fs::path output = root / "salida.xml";
  fs::remove(output);
  tha::RunContext context{work, root, exchange.string()};
  tha::fuzz::QuietHost host(exchange.string());
  tha::ExportOptions options;
  options.output = output;
  bool completed = false;
  try {
    completed = tha::RunExport(context, host, nullptr, options) == tha::RunOutcome::kCompleted;
  } catch (const std::exception&) {
  }
  std::error_code ignored;
  if (!completed && fs::exists(output, ignored)) {
    tha::fuzz::Violated("an export that did not complete left an output file");
  }
  if (tha::fuzz::Take(work) != tables) tha::fuzz::Violated("the export changed a table");
  return 0;
}
