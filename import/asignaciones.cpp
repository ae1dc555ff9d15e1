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

struct UnitRow {
  std::string abrev;
  std::string nivel;
  std::string curso;
  std::string grupo;
};

// ASIGT's rows, one per subject and unit, by the fields' positions: a large school has many
// thousand assignments.
class AssignmentRows {
 public:
  explicit AssignmentRows(dbase::Table& table)
      : table_(table),
        casig_(table.FieldIndex("CASIG")),
        cgrup_(table.FieldIndex("CGRUP")),
        caula_(table.FieldIndex("CAULA")),
        turno_(table.FieldIndex("TURNO")),
        nivel_(table.FieldIndex("NIVEL")),
        curso_(table.FieldIndex("CURSO")),
        grupo_(table.FieldIndex("GRUPO")),
        horas_(table.FieldIndex("HORAS")),
        sesiones_(table.FieldIndex("SESIONES")),
        clave_(table.FieldIndex("CLAVE")),
        clavecurso_(table.FieldIndex("CLAVECURSO")),
        ctarea_(table.FieldIndex("CTAREA")) {}

  void Write(std::string_view code, const UnitRow& unit, std::string_view subject_key,
             std::string_view course_key) {
    if (first_) {
      table_.Append();
      table_.SetTextAt(caula_, "");
      table_.SetTextAt(turno_, "");
      table_.SetFloatAt(horas_, kLoadHours);
      table_.SetTextAt(sesiones_, std::string(kLoadHours, '1'));
      table_.SetTextAt(ctarea_, "1");
      first_ = false;
    } else {
      // The room, the shift, the load and the activity are every row's: as the row before.
      table_.AppendCopy();
    }
    table_.SetTextAt(casig_, code);
    table_.SetTextAt(cgrup_, unit.abrev);
    table_.SetTextAt(nivel_, unit.nivel);
    table_.SetTextAt(curso_, unit.curso);
    table_.SetTextAt(grupo_, unit.grupo);
    table_.SetTextAt(clave_, subject_key);
    table_.SetTextAt(clavecurso_, course_key);
    table_.Post();
  }

 private:
  dbase::Table& table_;
  std::size_t casig_, cgrup_, caula_, turno_, nivel_, curso_, grupo_, horas_, sesiones_, clave_,
      clavecurso_, ctarea_;
  bool first_ = true;
};

// The class units by CLAVECURSO as GRUPOST holds it, each list in table order: exactly the rows a
// walk of GRUPOST from first to last finds for a course key compared with letter case.
using UnitsByCourseKey =
    std::unordered_map<std::string, std::vector<UnitRow>, HashText, std::equal_to<>>;

UnitsByCourseKey UnitsByCourse(dbase::Table& units) {
  UnitsByCourseKey by_course;
  const std::size_t clavecurso = units.FieldIndex("CLAVECURSO");
  const std::size_t abrev = units.FieldIndex("ABREV");
  const std::size_t nivel = units.FieldIndex("NIVEL");
  const std::size_t curso = units.FieldIndex("CURSO");
  const std::size_t grupo = units.FieldIndex("GRUPO");
  for (const dbase::Row& row : units.Rows()) {
    by_course[std::string(row.Text(clavecurso))].push_back(
        {std::string(row.Text(abrev)), std::string(row.Text(nivel)),
         std::string(row.Text(curso)), std::string(row.Text(grupo))});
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
  for (const dbase::Row& row : subjects.Rows()) {
    if (codes.size() == names.Size()) break;
    if (row.Logical(estarea_field)) continue;
    const std::string_view name = names[codes.size()];
    if (row.Text(nombre_field) != AsStoredIn(name, nombre_width)) break;
    codes.emplace_back(row.Text(cod_field));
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
  AssignmentRows rows(assignments);

  const std::size_t clave_width = FieldWidth(tables::Asigt(), "CLAVE");
  const std::size_t clavecurso_width = FieldWidth(tables::Asigt(), "CLAVECURSO");
  // Each record's texts as views: the record is looked up and written, and nothing of it kept.
  std::string scratch[3];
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
      rows.Write(code, unit, subject_key, course_key);
    }
  }
  assignments.Close();
  units.Close();
  subjects.Close();
}

}  // namespace tha
