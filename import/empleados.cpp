// TransformarEmpleados and TransformarDependencias: the teachers (PROFT) and the rooms (AULAT),
// each row with a short code unique in its table.
#include <string>
#include <vector>

#include "formats/dbase.h"
#include "formats/working_tables.h"
#include "import/import_steps.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

// The first character of a text, nothing for an empty one.
std::string Initial(const std::string& text) { return text.substr(0, 1); }

}  // namespace

void TransformarEmpleados(ImportContext& context) {
  const std::filesystem::path& directory = context.tables_directory;
  dbase::DeleteIfExists(directory / "PROFT.DBF");
  dbase::DeleteIfExists(directory / "PROFT.MDX");
  std::vector<std::string> issued;
  IssuedCodes unique(issued);
  StoredCodes stored_codes;
  CreateStagedTable(context, "PROFT", tables::Proft());
  dbase::Table table = StagedTable(context, "PROFT.DBF");
  table.Open(dbase::OpenMode::kShared);

  for (const pugi::xml_node record : SectionRecords(context.document, sections::kEmpleados)) {
    const NodeList fields = RecordFields(record);
    if (!PassesRecordTest(fields)) continue;
    const std::string x_empleado = FieldText(fields, 0);
    const std::string f_tomapos = FieldText(fields, 1);
    const std::string depart = FieldText(fields, 2);
    const std::string nombre =
        FieldText(fields, 3) + " " + FieldText(fields, 4) + ", " + FieldText(fields, 5);
    // The initials come from the texts as the document holds them, a leading blank included.
    const std::string initials = Initial(RawFieldText(fields, 3)) +
                                 Initial(RawFieldText(fields, 4)) +
                                 Initial(RawFieldText(fields, 5));

    const std::string r = unique.Issue(initials, 3);
    const std::string abrev = stored_codes.Claim(r);
    const auto who = [&] {
      return "el profesor " + Quoted(nombre) + " (X_EMPLEADO " + Quoted(x_empleado) + ")";
    };
    WarnIfCodeChanged(context, "PROFT", "ABREV", who, r, abrev);
    if (abrev.empty()) {
      WarnOnce(context, "PROFT.ABREV: " + who() +
                            " queda sin código: no hay iniciales de las que sacarlo.");
    }
    WarnIfCut(context, "PROFT", tables::Proft(), "X_EMPLEADO", x_empleado);
    WarnIfCut(context, "PROFT", tables::Proft(), "F_TOMAPOS", f_tomapos);

    table.Append();
    table.SetText("ABREV", abrev);
    table.SetText("NOMBRE", nombre);
    table.SetText("DEPART", depart);
    table.SetText("X_EMPLEADO", x_empleado);
    table.SetText("F_TOMAPOS", f_tomapos);
    table.Post();
  }
  table.Close();
}

void TransformarDependencias(ImportContext& context) {
  const std::filesystem::path& directory = context.tables_directory;
  dbase::DeleteIfExists(directory / "AULAT.DBF");
  dbase::DeleteIfExists(directory / "AULAT.MDX");
  std::vector<std::string> issued;
  IssuedCodes unique(issued);
  StoredCodes stored_codes;
  CreateStagedTable(context, "AULAT", tables::Aulat());
  dbase::Table table = StagedTable(context, "AULAT.DBF");
  table.Open(dbase::OpenMode::kShared);

  for (const pugi::xml_node record : SectionRecords(context.document, sections::kDependencias)) {
    const NodeList fields = RecordFields(record);
    if (!PassesRecordTest(fields)) continue;
    const std::string code = FieldText(fields, 0);
    const std::string name = FieldText(fields, 1);
    const std::string base = code.empty() ? Left(name, 4) : code;

    const std::string r = unique.Issue(base, 2);
    const std::string abrev = stored_codes.Claim(r);
    WarnIfCodeChanged(
        context, "AULAT", "ABREV", [&] { return "el aula " + Quoted(name); }, r, abrev);
    WarnIfCut(context, "AULAT", tables::Aulat(), "DEPCENTRO", code);

    table.Append();
    table.SetText("ABREV", abrev);
    table.SetText("NOMBRE", name);
    // The platform's own room code, handed back to it by the export whatever ABREV became.
    table.SetText("DEPCENTRO", code);
    table.Post();
  }
  table.Close();
}

}  // namespace tha
