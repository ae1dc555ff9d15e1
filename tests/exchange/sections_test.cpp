// How a record's fields are found: by their names when the record names each field read exactly
// once, by their position otherwise, and never by a position that holds another read field's name.
#include "import/read_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/text_encoding.h"

namespace tha {
namespace {

using Named = std::vector<std::pair<std::string, std::string>>;  // nombre_dato (or "-"), text
using Texts = std::vector<std::string>;

// A MATERIAS section of one record, indented as the platform writes it.
std::string OneRecord(const std::string& section, const Named& fields) {
  // Texts and names go into the markup unescaped, so a case must not use characters such as & or <
  // that XML reserves. The outer group's seq names the section, and the inner group is its one
  // record.
  std::string xml = "<SERVICIO>\n  <BLOQUE_DATOS>\n    <grupo_datos seq=\"" + section +
                    "\">\n      <grupo_datos>\n";
  for (const auto& [name, text] : fields) {
    // A "-" leaves the nombre_dato attribute out altogether rather than writing an empty one; the
    // refusal message lists such a field as "(sin nombre)".
    xml += name == "-" ? "        <dato>" : "        <dato nombre_dato=\"" + name + "\">";
    xml += text + "</dato>\n";
  }
  return xml + "      </grupo_datos>\n    </grupo_datos>\n  </BLOQUE_DATOS>\n</SERVICIO>\n";
}

// What one call of Arrange gives back. After a refusal error holds the message and texts stays
// empty; otherwise error is empty and texts has one entry for each position in the section's
// field_names.
struct Arranged {
  Texts texts;  // FieldText at each position the section's steps read, as UTF-8
  FieldOrder order = FieldOrder::kByPosition;
  std::string error;
};

// Runs one record through parsing, SectionRecords, RecordFields and ArrangeSectionFields, then
// reads it back by position. Only FieldOrderError becomes a result; another exception leaves the
// function and fails the test.
Arranged Arrange(const Section& section, const Named& fields) {
  const ExchangeDocument document =
      ExchangeDocument::Parse(OneRecord(std::string(section.name), fields), "centro.xml");
  const NodeList records = SectionRecords(document, section);
  // Not an ASSERT_EQ, because GoogleTest's fatal assertions work only in functions that return
  // void.
  EXPECT_EQ(records.size(), 1u);
  NodeList read = RecordFields(records.at(0));
  Arranged arranged;
  try {
    // Rearranges read in place, so the FieldText calls below must come after it. The 1 is the
    // record number that refusals quote as "registro 1".
    ArrangeSectionFields(section, read, 1, &arranged.order);
  } catch (const FieldOrderError& error) {
    arranged.error = error.what();
    return arranged;
  }
  // Goes by the section's positions, not by the record's fields: an extra field such as N_HORAS
  // drops out, and a missing last field comes back as empty text.
  for (std::size_t p = 0; p < section.field_names.size(); ++p) {
    // FieldText gives Windows-1252, while the expected texts are UTF-8 literals, so accented
    // letters would not match without the conversion.
    arranged.texts.push_back(Cp1252ToUtf8(FieldText(read, p)));
  }
  return arranged;
}

TEST(SectionFields, AreFoundByNameWhenEveryReadFieldIsNamedOnce) {
  struct Case {
    const char* what;
    Named fields;
    Texts texts;
    FieldOrder order;
  };
  // Besides reading by name, the cases cover the quiet fall back to position, which needs every
  // read name that is present to stand in its own place. In the last case X_MATERIAOMG is both
  // second and fourth, which rules out reading by name; the second position still holds its own
  // name, so 3408911 is taken and 3408912 is ignored.
  const Case cases[] = {
      {"the usual order",
       {{"X_OFERTAMATRIG", "12"}, {"X_MATERIAOMG", "3408911"}, {"D_MATERIAC", "Matemáticas"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByName},
      {"the name before the key, an extra field after them",
       {{"X_OFERTAMATRIG", "12"}, {"D_MATERIAC", "Matemáticas"}, {"X_MATERIAOMG", "3408911"},
        {"N_HORAS", "4"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByNameReordered},
      {"extra fields first and between",
       {{"N_HORASMIN", "3"}, {"D_MATERIAC", " Física "}, {"N_HORAS", "4"},
        {"X_MATERIAOMG", "77"}, {"X_OFERTAMATRIG", "13"}},
       {"13", "77", "Física"},
       FieldOrder::kByNameReordered},
      {"no names at all",
       {{"-", "12"}, {"-", "3408911"}, {"-", "Matemáticas"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByPosition},
      {"names the section does not read",
       {{"CLAVE", "12"}, {"CODIGO", "3408911"}, {"NOMBRE", "Matemáticas"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByPosition},
      // Names compare exactly: a name in another letter case is no name of the section.
      {"one name in lower case, the others where they belong",
       {{"X_OFERTAMATRIG", "12"}, {"x_materiaomg", "3408911"}, {"D_MATERIAC", "Matemáticas"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByPosition},
      {"a read field missing, the others where they belong",
       {{"X_OFERTAMATRIG", "12"}, {"X_MATERIAOMG", "3408911"}},
       {"12", "3408911", ""},
       FieldOrder::kByPosition},
      {"a field named twice, each read field where it belongs",
       {{"X_OFERTAMATRIG", "12"}, {"X_MATERIAOMG", "3408911"}, {"D_MATERIAC", "Matemáticas"},
        {"X_MATERIAOMG", "3408912"}},
       {"12", "3408911", "Matemáticas"},
       FieldOrder::kByPosition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Arranged arranged = Arrange(sections::kMaterias, c.fields);
    EXPECT_EQ(arranged.error, "");
    EXPECT_EQ(arranged.texts, c.texts);
    EXPECT_EQ(arranged.order, c.order);
  }
}

// The first position of kActividades has no name to look for. It must come out empty, not filled
// with "Guardia", which stands first in the record, nor with the unread L_LECTIVA.
TEST(SectionFields, APositionNoStepReadsIsEmptyWhenReadByName) {
  const Arranged arranged = Arrange(
      sections::kActividades,
      {{"D_ACTIVIDAD", "Guardia"}, {"L_LECTIVA", "N"}, {"X_ACTIVIDAD", "10021"}});
  EXPECT_EQ(arranged.order, FieldOrder::kByNameReordered);
  EXPECT_EQ(arranged.texts, (Texts{"", "10021", "Guardia"}));
}

// Each record here cannot be read by name and also has a read field's name in another's position,
// so falling back to position would put a value in the wrong field.
TEST(SectionFields, AReadFieldsNameWhereAnotherIsExpectedIsRefused) {
  struct Case {
    const Section* section;
    Named fields;
    // Any part of the expected error, so a case can quote just its beginning or its end.
    std::string message;
  };
  // Messages count fields from 1. In the first case X_MATERIAOM lacks its final G, so X_MATERIAOMG
  // is missing, and D_MATERIAC stands second in its place. In the ACTIVIDADES case the first
  // position is read by no step, so the message has no name to expect and says "otro campo".
  const Case cases[] = {
      {&sections::kMaterias,
       {{"X_OFERTAMATRIG", "12"}, {"D_MATERIAC", "Matemáticas"}, {"X_MATERIAOM", "3408911"}},
       "sección MATERIAS, registro 1: el campo número 2 se llama D_MATERIAC donde se espera "
       "X_MATERIAOMG, y el registro no trae una vez cada uno de los campos que se leen "
       "(X_OFERTAMATRIG, X_MATERIAOMG, D_MATERIAC), así que no se sabe dónde está cada dato. "
       "Nombres del registro, en su orden: X_OFERTAMATRIG, D_MATERIAC, X_MATERIAOM. No se ha "
       "modificado ninguna tabla."},
      {&sections::kMaterias,
       {{"-", "12"}, {"D_MATERIAC", "Matemáticas"}, {"X_MATERIAOMG", "3408911"},
        {"D_MATERIAC", "Mates"}},
       "Nombres del registro, en su orden: (sin nombre), D_MATERIAC, X_MATERIAOMG, D_MATERIAC."},
      {&sections::kEmpleados,
       {{"X_EMPLEADO", "1"}, {"F_TOMAPOS", "01/09/2020"}, {"D_PUESTO", "Lengua"},
        {"NOMBRE", "Ana"}, {"APELLIDO1", "García"}},
       "sección EMPLEADOS, registro 1: el campo número 4 se llama NOMBRE donde se espera "
       "APELLIDO1"},
      {&sections::kActividades,
       {{"X_ACTIVIDAD", "10021"}, {"L_LECTIVA", "N"}, {"D_ACTIVIDA", "Guardia"}},
       "sección ACTIVIDADES, registro 1: el campo número 1 se llama X_ACTIVIDAD donde se espera "
       "otro campo"},
      {&sections::kTramos,
       {{"X_TRAMO", "1"}, {"N_INICIO", "480"}, {"T_HORCEN", "1ª"}},
       "sección TRAMOS_HORARIOS, registro 1: el campo número 2 se llama N_INICIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Arranged arranged = Arrange(*c.section, c.fields);
    // A record that was not refused leaves error empty, where no message can be found, so the case
    // fails.
    EXPECT_NE(arranged.error.find(c.message), std::string::npos) << arranged.error;
  }
}

// The record test stays as it was: a MATERIAS record of one field is skipped without a look at its
// name, while a template record of one field is read, and its name checked.
TEST(SectionFields, OnlyTheRecordsTheStepsReadAreChecked) {
  // D_MATERIAC stands first, where X_OFERTAMATRIG belongs, so checking this record would throw;
  // the empty results show that it was passed over.
  const ExchangeDocument skipped = ExchangeDocument::Parse(
      OneRecord("MATERIAS", {{"D_MATERIAC", "Matemáticas"}}), "centro.xml");
  EXPECT_TRUE(ReadSectionFields(skipped, sections::kMaterias).empty());
  EXPECT_TRUE(CheckSectionFields(skipped, sections::kAll).empty());

  const ExchangeDocument read = ExchangeDocument::Parse(
      OneRecord("JORNADAS_ESCOLARES", {{"C_NOMBRE", "Mañana"}}), "centro.xml");
  EXPECT_THROW(CheckSectionFields(read, sections::kAll), FieldOrderError);
}

TEST(SectionFields, TheCheckNamesEachSectionReadInAnotherOrderOnce) {
  // Used twice below, so that two reordered records of one section must still give its name a
  // single time.
  const std::string record =
      "<grupo_datos><dato nombre_dato=\"X_OFERTAMATRIG\">12</dato>"
      "<dato nombre_dato=\"D_MATERIAC\">Matemáticas</dato>"
      "<dato nombre_dato=\"X_MATERIAOMG\">3408911</dato></grupo_datos>";
  const ExchangeDocument document = ExchangeDocument::Parse(
      "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"MATERIAS\">" + record + record +
          "</grupo_datos><grupo_datos seq=\"DEPENDENCIAS\"><grupo_datos>"
          "<dato nombre_dato=\"X_DEPENDENCIA\">A1</dato>"
          "<dato nombre_dato=\"D_DEPENDENCIA\">Aula 1</dato>"
          "<dato nombre_dato=\"C_DEPENDENCIA\">A1</dato></grupo_datos></grupo_datos>"
          "</BLOQUE_DATOS></SERVICIO>",
      "centro.xml");
  // DEPENDENCIAS is checked too but not listed, and sections in kAll that the document lacks, such
  // as JORNADAS_ESCOLARES, neither throw nor appear.
  EXPECT_EQ(CheckSectionFields(document, sections::kAll), (std::vector<std::string_view>{"MATERIAS"}));
}

}  // namespace
}  // namespace tha
