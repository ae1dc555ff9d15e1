// The invented level table of the example school: the platform's course offers with their level
// abbreviation and study name. Not an official table; every row says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "text/text_encoding.h"

namespace tha::example {

struct LevelRow {
  std::int32_t offer;
  const char* level;  // UTF-8
  const char* study;  // UTF-8
};

// More offers than the example school teaches, as the platform's list has; 5212 is missing on
// purpose, so that one course takes the level "Niv".
inline const std::vector<LevelRow>& ExampleLevels() {
  static const std::vector<LevelRow> rows{
      {3091, "ESO", "Educación Secundaria Obligatoria"},
      {3092, "ESO", "Educación Secundaria Obligatoria"},
      {3093, "ESO", "Educación Secundaria Obligatoria"},
      {3094, "ESO", "Educación Secundaria Obligatoria"},
      {4101, "BACH", "Bachillerato de Ciencias y Tecnología"},
      {4102, "BACH", "Bachillerato de Ciencias y Tecnología"},
      {4111, "BACH", "Bachillerato de Humanidades y Ciencias Sociales"},
      {4112, "BACH", "Bachillerato de Humanidades y Ciencias Sociales"},
      {5211, "CFGM", "C.F.G.M. Sistemas Microinformáticos y Redes"},
      {6001, "", "Educación Secundaria para Personas Adultas"},
  };
  return rows;
}


// Writes `directory`/NIVELEX.DBF (dBase 7: the key's name is longer than dBase III allows).
inline void WriteExampleNivelex(const std::filesystem::path& directory) {
  using dbase::FieldKind;
  const std::vector<dbase::FieldSpec> fields{
      {"X_OFERTAMATRIG", FieldKind::kInteger, 11, 0},
      {"NIVEL_ABREV", FieldKind::kText, 5, 0},
      {"ESTUDIO", FieldKind::kText, 60, 0},
      {"NOTA", FieldKind::kText, 50, 0},
  };
  dbase::CreateTable(directory, "NIVELEX", fields, {}, dbase::Level::kDbase7);
  dbase::Table table(directory, "NIVELEX.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  for (const LevelRow& row : ExampleLevels()) {
    table.Append();
    table.SetInteger("X_OFERTAMATRIG", row.offer);
    table.SetText("NIVEL_ABREV", Utf8ToCp1252(row.level));
    table.SetText("ESTUDIO", Utf8ToCp1252(row.study));
    table.SetText("NOTA", std::string(tables::kExampleLevelNote));
    table.Post();
  }
  table.Close();
}

}  // namespace tha::example
