// TransformarAsignaciones: one ASIGT row for every subject of MATERIAS and every class unit of the
// subject's course, with a fixed weekly load.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

// Every assignment carries 240 minutes a week: whole hours, rounded up, and one session per hour.
constexpr int kLoadMinutes = 240;
constexpr int kLoadHours = (kLoadMinutes + 59) / 60;

struct AsigtFields {
  explicit AsigtFields(const dbase::Table& table)
      : casig(table.FieldIndex("CASIG")),
        cgrup(table.FieldIndex("CGRUP")),
        caula(table.FieldIndex("CAULA")),
        turno(table.FieldIndex("TURNO")),
        nivel(table.FieldIndex("NIVEL")),
        curso(table.FieldIndex("CURSO")),
        grupo(table.FieldIndex("GRUPO")),
        horas(table.FieldIndex("HORAS")),
        sesiones(table.FieldIndex("SESIONES")),
        clave(table.FieldIndex("CLAVE")),
        clavecurso(table.FieldIndex("CLAVECURSO")),
        ctarea(table.FieldIndex("CTAREA")) {}
  std::size_t casig, cgrup, caula, turno, nivel, curso, grupo, horas, sesiones, clave, clavecurso,
      ctarea;
};

struct UnitRow {
  std::string abrev;
  std::string nivel;
  std::string curso;
  std::string grupo;
};

// The class units by CLAVECURSO as GRUPOST holds it, each list in table order: exactly the rows a
// walk of GRUPOST from first to last finds for a course key compared with letter case.
using UnitsByCourseKey =
    std::unordered_map<std::string, std::vector<UnitRow>, HashText, std::equal_to<>>;

UnitsByCourseKey UnitsByCourse(dbase::Table& units) {
  UnitsByCourseKey by_course;
  for (units.First(); !units.Eof(); units.Next()) {
    by_course[units.AsText("CLAVECURSO")].push_back(
        {units.AsText("ABREV"), units.AsText("NIVEL"), units.AsText("CURSO"),
         units.AsText("GRUPO")});
  }
  return by_course;
}

// The subjects' codes by the place of their names among the distinct names. The subjects step
// gave the k-th distinct name the k-th subject row of ASIGNOMT; this pairs them again, so that
// names alike in case or in their first 40 characters still find their own row. The pairing ends
// at the first row that does not hold its name's text: the names from there on have no code.
std::vector<std::string> SubjectCodes(const SubjectNames& subject_names, dbase::Table& subjects) {
  const TextList& names = subject_names.names;
  const std::size_t nombre_width = FieldWidth(tables::Asignomt(), "NOMBRE");
  const std::size_t cod_field = subjects.FieldIndex("COD");
  const std::size_t nombre_field = subjects.FieldIndex("NOMBRE");
  const std::size_t estarea_field = subjects.FieldIndex("ESTAREA");
  std::vector<std::string> codes;
  codes.reserve(names.Size());
  std::string scratch;
  for (subjects.First(); !subjects.Eof() && codes.size() < names.Size(); subjects.Next()) {
    if (subjects.LogicalAt(estarea_field)) continue;
    const std::string_view name = names[codes.size()];
    if (subjects.TextAt(nombre_field, scratch) != AsStoredIn(name, nombre_width)) break;
    codes.push_back(subjects.TextAt(cod_field));
  }
  return codes;
}

}  // namespace

void TransformarAsignaciones(ImportContext& context) {
  CreateFreshTable(context, tables::kAsigt);
  dbase::Table assignments = OpenStagedTable(context, tables::kAsigt);
  dbase::Table units =
      OpenStagedComponent(context, tables::kGrupost, dbase::OpenMode::kExclusive);
  dbase::Table subjects =
      OpenStagedComponent(context, tables::kAsignomt, dbase::OpenMode::kExclusive);

  const auto units_by_course = UnitsByCourse(units);
  const SubjectNames& subject_names = DistinctSubjectNames(context);
  const std::vector<std::string> codes = SubjectCodes(subject_names, subjects);
  const std::string sesiones(kLoadHours, '1');
  // The fields by position: a large school has many thousand assignments.
  const AsigtFields field(assignments);

  const std::size_t clave_width = FieldWidth(tables::Asigt(), "CLAVE");
  const std::size_t clavecurso_width = FieldWidth(tables::Asigt(), "CLAVECURSO");
  // Each record's texts as views: the record is looked up and written, and nothing of it kept.
  std::string scratch[3];
  bool first_row = true;
  const std::vector<NodeList>& records = SectionFields(context, sections::kMaterias);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const NodeList& fields = records[r];
    const std::string_view course_key =
        FieldTextView(fields, sections::materia::kCurso, scratch[0]);
    const std::string_view subject_key =
        FieldTextView(fields, sections::materia::kClave, scratch[1]);
    // The record's place among the names finds its code: the name itself is read for a warning.
    // The school knows a subject by its name and its course's.
    const auto example = [&] {
      return Quoted(FieldTextView(fields, sections::materia::kNombre, scratch[2])) + " de " +
             CourseNamed(context, course_key);
    };
    const auto no_assignments = [&](WarningKind kind, std::string_view why) {
      WarnOnce(context, kind,
               "ASIGT: la materia " +
                   Quoted(FieldTextView(fields, sections::materia::kNombre, scratch[2])) +
                   " (clave " + Quoted(subject_key) + ") de " + CourseNamed(context, course_key) +
                   " no tiene asignaciones: " + std::string(why),
               example());
    };

    const std::size_t place = subject_names.of_record[r];
    if (place >= codes.size()) {
      no_assignments(WarningKind::kSubjectsWithoutCode, "su nombre no está en ASIGNOMT.");
      continue;
    }
    const std::string& code = codes[place];
    if (code.empty()) {
      no_assignments(WarningKind::kSubjectsWithoutCode, "su código está vacío.");
      continue;
    }
    const auto course_units = units_by_course.find(course_key);
    if (course_units == units_by_course.end()) {
      no_assignments(WarningKind::kSubjectsOfCoursesWithoutUnits,
                     "su curso no tiene unidades en GRUPOST.");
      continue;
    }
    if (subject_key.size() > clave_width) WarnIfCut(context, tables::kAsigt, "CLAVE", subject_key);
    if (course_key.size() > clavecurso_width) {
      WarnIfCut(context, tables::kAsigt, "CLAVECURSO", course_key);
    }

    for (const UnitRow& unit : course_units->second) {
      if (first_row) {
        assignments.Append();
        assignments.SetTextAt(field.caula, "");
        assignments.SetTextAt(field.turno, "");
        assignments.SetFloatAt(field.horas, kLoadHours);
        assignments.SetTextAt(field.sesiones, sesiones);
        assignments.SetTextAt(field.ctarea, "1");
        first_row = false;
      } else {
        // The room, the shift, the load and the activity are every row's: as the row before.
        assignments.AppendCopy();
      }
      assignments.SetTextAt(field.casig, code);
      assignments.SetTextAt(field.cgrup, unit.abrev);
      assignments.SetTextAt(field.nivel, unit.nivel);
      assignments.SetTextAt(field.curso, unit.curso);
      assignments.SetTextAt(field.grupo, unit.grupo);
      assignments.SetTextAt(field.clave, subject_key);
      assignments.SetTextAt(field.clavecurso, course_key);
      assignments.Post();
    }
  }
  assignments.Close();
  units.Close();
  subjects.Close();
}

}  // namespace tha
