// TransformarEmpleados and TransformarDependencias: the teachers (PROFT) and the rooms (AULAT),
// each row with a short code unique in its table.
#include <optional>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/kept_codes.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

// The first character of a text, nothing for an empty one.
std::string Initial(const std::string& text) { return text.substr(0, 1); }

}  // namespace

void TransformarEmpleados(ImportContext& context) {
  StoredCodes stored_codes;
  CodeKeeping keeping(context.replaced, &ReplacedCodes::teachers);
  CreateFreshTable(context, tables::kProft);
  dbase::Table table = OpenStagedTable(context, tables::kProft);

  struct Teacher {
    std::string x_empleado, f_tomapos, depart, nombre, initials;
    std::optional<std::string> kept;  // the code the teacher had in the replaced table
    std::string code;                 // the kept or issued code
  };
  std::vector<Teacher> teachers;
  for (const NodeList& fields : SectionFields(context, sections::kEmpleados)) {
    // The initials come from the texts as the document holds them, a leading blank included.
    using namespace sections::empleado;
    Teacher& teacher = teachers.emplace_back();
    teacher.x_empleado = FieldText(fields, kClave);
    teacher.f_tomapos = FieldText(fields, kTomaPosesion);
    teacher.depart = FieldText(fields, kPuesto);
    teacher.nombre = FieldText(fields, kApellido1) + " " + FieldText(fields, kApellido2) + ", " +
                     FieldText(fields, kNombre);
    teacher.initials = Initial(RawFieldText(fields, kApellido1)) +
                       Initial(RawFieldText(fields, kApellido2)) +
                       Initial(RawFieldText(fields, kNombre));
    teacher.kept = keeping.Keep(
        [&] { return TeacherKey(teacher.x_empleado, teacher.f_tomapos, teacher.nombre); }, stored_codes);
  }
  std::vector<std::string> issued;
  keeping.HoldTheRest(issued, stored_codes);
  IssuedCodes unique(issued);
  for (Teacher& teacher : teachers) {
    teacher.code = teacher.kept ? *teacher.kept : unique.Issue(teacher.initials, 3);
    if (!teacher.kept) stored_codes.Plan(teacher.code);
  }

  for (const Teacher& teacher : teachers) {
    const std::string abrev = teacher.kept ? teacher.code : stored_codes.Claim(teacher.code);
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
  StoredCodes stored_codes;
  CodeKeeping keeping(context.replaced, &ReplacedCodes::rooms);
  CreateFreshTable(context, tables::kAulat);
  dbase::Table table = OpenStagedTable(context, tables::kAulat);

  struct Room {
    std::string code, name;
    std::optional<std::string> kept;  // the code the room had in the replaced table
    std::string abbreviation;         // the kept or issued code
  };
  std::vector<Room> rooms;
  for (const NodeList& fields : SectionFields(context, sections::kDependencias)) {
    Room& room = rooms.emplace_back();
    room.code = FieldText(fields, sections::dependencia::kClave);
    room.name = FieldText(fields, sections::dependencia::kNombre);
    room.kept = keeping.Keep([&] { return RoomKey(room.code, room.name); }, stored_codes);
  }
  std::vector<std::string> issued;
  keeping.HoldTheRest(issued, stored_codes);
  IssuedCodes unique(issued);
  for (Room& room : rooms) {
    if (room.kept) {
      room.abbreviation = *room.kept;
      continue;
    }
    room.abbreviation = unique.Issue(room.code.empty() ? Left(room.name, 4) : room.code, 2);
    stored_codes.Plan(room.abbreviation);
  }

  for (const Room& room : rooms) {
    const std::string abrev =
        room.kept ? room.abbreviation : stored_codes.Claim(room.abbreviation);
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
