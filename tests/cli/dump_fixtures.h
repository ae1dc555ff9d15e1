// The dump command through the real program, and a table for it to show.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "support/test_support.h"

namespace tha::test {

inline ProcessResult Dump(const std::vector<std::string>& args) {
  std::string line = Quote(Utf8(ProgramPath("horadex-aulexa"))) + " dump";
  for (const std::string& arg : args) line += " " + Quote(arg);
  return RunCommand(line);
}

// A table of ours: accents, a comma, a quote and a line break in texts, and a row never filled.
inline std::filesystem::path MakeTable(const std::filesystem::path& dir) {
  using dbase::FieldKind;
  dbase::CreateTable(dir, "ASIGT",
                     {{"CASIG", FieldKind::kText, 12, 0},
                      {"HORAS", FieldKind::kFloat, 19, 4},
                      {"ORDEN", FieldKind::kInteger, 11, 0},
                      {"ESTAREA", FieldKind::kLogical, 1, 0}});
  dbase::Table table(dir, "ASIGT.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  table.Append();
  table.SetText("CASIG", "Ma\xF1" "ana, \"1\"");
  table.SetFloat("HORAS", 2.5);
  table.SetInteger("ORDEN", -480);
  table.SetLogical("ESTAREA", true);
  table.Post();
  table.Append();
  table.Post();
  table.Append();
  table.SetText("CASIG", "a\nb\\c");
  table.SetFloat("HORAS", 3);
  table.Post();
  table.Close();
  return dir / "ASIGT.DBF";
}

}  // namespace tha::test
