// TransformarEmpleados and TransformarDependencias: the teachers (PROFT) and the rooms (AULAT),
// each row with a short code unique in its table.
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

// The first character of a text, nothing for an empty one.
std::string Initial(const std::string& text) { return text.substr(0, 1); }

}  // namespace

void TransformarEmpleados(ImportContext& context) {
  std::vector<std::string> issued;
  IssuedCodes unique(issued);
  StoredCodes stored_codes;
  CreateFreshTable(context, tables::kProft);
  dbase::Table table = OpenStagedTable(context, tables::kProft);

  struct Teacher {
    std::string x_empleado, f_tomapos, depart, nombre;
    std::string code;  // the issued code
  };
  std::vector<Teacher> teachers;
  for (const NodeList& fields : SectionFields(context, sections::kEmpleados)) {
    // The initials come from the texts as the document holds them, a leading blank included.
    using namespace sections::empleado;
    const std::string initials = Initial(RawFieldText(fields, kApellido1)) +
                                 Initial(RawFieldText(fields, kApellido2)) +
                                 Initial(RawFieldText(fields, kNombre));
    teachers.push_back(
        {FieldText(fields, kClave), FieldText(fields, kTomaPosesion), FieldText(fields, kPuesto),
         FieldText(fields, kApellido1) + " " + FieldText(fields, kApellido2) + ", " +
             FieldText(fields, kNombre),
         unique.Issue(initials, 3)});
    stored_codes.Plan(teachers.back().code);
  }

  // Teachers whose surnames share their initials mostly warn of a changed code.
  context.MakeRoomForWarnings(teachers.size());
  for (const Teacher& teacher : teachers) {
    const std::string abrev = stored_codes.Claim(teacher.code);
    const auto who = [&] {
      return "el profesor " + Quoted(teacher.nombre) + " (X_EMPLEADO " +
             Quoted(teacher.x_empleado) + ")";
    };
    WarnIfCodeChanged(
        context, tables::kProft, "ABREV", who, teacher.code, abrev);
    if (abrev.empty()) {
      WarnOnce(context, WarningKind::kRowsIncomplete,
               "PROFT.ABREV: " + who() + " queda sin código: no hay iniciales de las que sacarlo.",
               "PROFT: " + who() + " sin código");
    }
    WarnIfCut(context, tables::kProft, "X_EMPLEADO", teacher.x_empleado);
    WarnIfCut(context, tables::kProft, "F_TOMAPOS", teacher.f_tomapos);

    table.Append();
    table.SetText("ABREV", abrev);
    table.SetText("NOMBRE", teacher.nombre);
    table.SetText("DEPART", teacher.depart);
    table.SetText("X_EMPLEADO", teacher.x_empleado);
    table.SetText("F_TOMAPOS", teacher.f_tomapos);
    table.Post();
  }
  table.Close();
}

void TransformarDependencias(ImportContext& context) {
  std::vector<std::string> issued;
  IssuedCodes unique(issued);
  StoredCodes stored_codes;
  CreateFreshTable(context, tables::kAulat);
  dbase::Table table = OpenStagedTable(context, tables::kAulat);

  struct Room {
    std::string code, name;
    std::string abbreviation;  // the issued code
  };
  std::vector<Room> rooms;
  for (const NodeList& fields : SectionFields(context, sections::kDependencias)) {
    const std::string code = FieldText(fields, sections::dependencia::kClave);
    const std::string name = FieldText(fields, sections::dependencia::kNombre);
    const std::string base = code.empty() ? Left(name, 4) : code;
    rooms.push_back({code, name, unique.Issue(base, 2)});
    stored_codes.Plan(rooms.back().abbreviation);
  }

  for (const Room& room : rooms) {
    const std::string abrev = stored_codes.Claim(room.abbreviation);
    WarnIfCodeChanged(
        context, tables::kAulat, "ABREV", [&] { return Described("el aula ", room.name); },
        room.abbreviation, abrev);
    WarnIfCut(context, tables::kAulat, "DEPCENTRO", room.code);

    table.Append();
    table.SetText("ABREV", abrev);
    table.SetText("NOMBRE", room.name);
    // The platform's own room code, handed back to it by the export whatever ABREV became.
    table.SetText("DEPCENTRO", room.code);
    table.Post();
  }
  table.Close();
}

}  // namespace tha
