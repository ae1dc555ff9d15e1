// TransformarCursosUnidades: the courses (CURSOST), with level and study from the level table, and
// the class units (GRUPOST), each with its course's level and a short code unique in its table.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbase/dbase.h"
#include "text/text_encoding.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/kept_codes.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

struct CourseRow {
  std::string nivel;
  std::string curso;
  std::string estud;
};

// The course rows by CLAVE as the table holds it. The first row with a CLAVE wins, as a walk from
// the first row finds it; the look-up compares exactly, letter case included.
std::unordered_map<std::string, CourseRow> CoursesByKey(dbase::Table& courses) {
  const std::size_t clave = courses.FieldIndex("CLAVE");
  const std::size_t nivel = courses.FieldIndex("NIVEL");
  const std::size_t curso = courses.FieldIndex("CURSO");
  const std::size_t estud = courses.FieldIndex("ESTUD");
  std::unordered_map<std::string, CourseRow> by_key;
  for (const dbase::Row& row : courses.Rows()) {
    by_key.emplace(row.Text(clave), CourseRow{std::string(row.Text(nivel)),
                                              std::string(row.Text(curso)),
                                              std::string(row.Text(estud))});
  }
  return by_key;
}

// The level table's rows by X_OFERTAMATRIG, each course offer at the first row of the walk that
// holds it, as Locate finds it. The table is walked once, and only as far as the offers asked
// for need: a damaged row stops the run exactly where a walk from the first row would meet it.
class LevelRows {
 public:
  explicit LevelRows(dbase::Table& levels) : levels_(levels) {}

  // Moves to the offer's row; false, staying anywhere, when the table has none.
  bool MoveTo(std::int64_t number) {
    if (!field_) field_ = levels_.FieldIndex("X_OFERTAMATRIG");
    if (const auto known = first_.find(number); known != first_.end()) {
      levels_.MoveTo(known->second);
      return true;
    }
    if (walked_) return false;
    // The walk goes on from the row after the last one it stopped at; the loop ends on the
    // offer's row, which stays the current one.
    for (const dbase::Row& row : levels_.RowsFrom(resume_)) {
      const std::optional<std::int32_t> value = row.WholeNumber(*field_);
      if (!value) continue;
      const std::size_t at = row.Position();
      first_.try_emplace(*value, at);
      if (*value != number) continue;
      resume_ = at + 1;
      return true;
    }
    walked_ = true;
    return false;
  }

 private:
  dbase::Table& levels_;
  std::optional<std::size_t> field_;
  std::size_t resume_ = 0;  // the first row not walked yet
  bool walked_ = false;     // every row was
  std::unordered_map<std::int64_t, std::size_t> first_;  // offer -> its first row's place
};

// CURSOST: a row per course, with the level and the study of its row in the level table.
void WriteCourses(ImportContext& context, dbase::Table& courses) {
  const std::vector<NodeList>& course_records = SectionFields(context, sections::kCursos);
  dbase::Table levels(context.nivelex.parent_path(), context.nivelex.filename().string(),
                      std::string(tables::kNivelex.component));
  levels.Open(dbase::OpenMode::kShared);
  LevelRows level_rows(levels);

  for (const NodeList& fields : course_records) {
    const std::string key = FieldText(fields, sections::curso::kClave);
    const std::int32_t number = dbase::ParseWholeNumber(key);
    std::string nivel;
    std::string estud;
    if (level_rows.MoveTo(number)) {
      nivel = levels.AsText("NIVEL_ABREV");
      estud = levels.AsText("ESTUDIO");
    } else {
      const std::string course = CourseNamed(FieldText(fields, sections::curso::kNombre), key);
      WarnOnce(context, WarningKind::kCoursesMissingFromLevels,
               "CURSOST: el curso " + course + " no tiene fila en NIVELEX (X_OFERTAMATRIG " +
                   std::to_string(number) + "): NIVEL 'Niv' y ESTUD vacío.",
               course);
    }
    const std::string curso = Left(FieldText(fields, sections::curso::kNombre), 1);
    WarnIfCut(context, tables::kCursost, "CLAVE", key);

    courses.Append();
    courses.SetText("CLAVE", key);
    courses.SetText("NIVEL", nivel.empty() ? "Niv" : nivel);
    courses.SetText("CURSO", curso);
    courses.SetText("ESTUD", estud);
    courses.Post();
  }
  levels.Close();
}

// GRUPOST: a row per unit, with its course's level and a short code unique among the units. Every
// unit's code is issued before the first row is stored, so that a code changed to fit the field
// never takes one that a later unit would have kept.
void WriteUnits(ImportContext& context,
                const std::unordered_map<std::string, CourseRow>& courses_by_key) {
  StoredCodes stored_codes;
  CodeKeeping keeping(context.replaced, &ReplacedCodes::units);
  const std::vector<NodeList>& unit_records = SectionFields(context, sections::kUnidades);
  dbase::Table units = OpenStagedTable(context, tables::kGrupost);

  struct Unit {
    std::string key, name, course_key;
    std::optional<std::string> kept;  // the code the unit had in the replaced table
    std::string code;                 // the kept or issued code
  };
  std::vector<Unit> unit_rows;
  for (const NodeList& fields : unit_records) {
    Unit& unit = unit_rows.emplace_back();
    unit.key = FieldText(fields, sections::unidad::kClave);
    unit.name = FieldText(fields, sections::unidad::kNombre);
    unit.course_key = FieldText(fields, sections::unidad::kCurso);
    unit.kept = keeping.Keep([&] { return UnitKey(unit.key, unit.course_key); }, stored_codes);
  }
  std::vector<std::string> issued;
  keeping.HoldTheRest(issued, stored_codes);
  IssuedCodes unique(issued);
  for (Unit& unit : unit_rows) {
    if (unit.kept) {
      unit.code = *unit.kept;
      continue;
    }
    unit.code = unique.Issue(std::string(TrimControl(Left(unit.name, 4))), 3);
    stored_codes.Plan(unit.code);
  }

  for (const Unit& unit : unit_rows) {
    const std::string& key = unit.key;
    const std::string& name = unit.name;
    const std::string& course_key = unit.course_key;
    const std::string& code = unit.code;
    CourseRow course;
    if (const auto found = courses_by_key.find(course_key); found != courses_by_key.end()) {
      course = found->second;
    } else {
      WarnOnce(context, WarningKind::kRowsIncomplete,
               "GRUPOST: la unidad " + Quoted(name) + " (clave " + Quoted(key) +
                   ") tiene la clave de curso " + Quoted(course_key) +
                   ", que no está en CURSOST: NIVEL y CURSO quedan vacíos.",
               "GRUPOST: la unidad " + Quoted(name) + " sin curso");
    }
    const std::string grupo = name.empty() ? std::string() : name.substr(name.size() - 1);
    const std::string abrev = unit.kept ? code : stored_codes.Claim(code);
    WarnIfCodeChanged(
        context, tables::kGrupost, "ABREV", [&] { return Described("la unidad ", name); }, code,
        abrev);
    WarnIfCut(context, tables::kGrupost, "CLAVE", key);
    WarnIfCut(context, tables::kGrupost, "CLAVECURSO", course_key);
    const std::string descrip = !course.estud.empty()
                                    ? course.estud
                                    : " " + course.nivel + " " + course.curso + " " + grupo;

    units.Append();
    units.SetText("ABREV", abrev);
    units.SetText("TURNO", "");
    units.SetText("NIVEL", course.nivel);
    units.SetText("CURSO", course.curso);
    units.SetText("GRUPO", grupo);
    units.SetText("CLAVE", key);
    units.SetText("CLAVECURSO", course_key);
    units.SetText("DESCRIP", descrip);
    units.Post();
  }
  units.Close();
}

}  // namespace

void TransformarCursosUnidades(ImportContext& context) {
  CreateFreshTable(context, tables::kCursost);
  CreateFreshTable(context, tables::kGrupost);
  dbase::Table courses = OpenStagedTable(context, tables::kCursost);
  WriteCourses(context, courses);
  WriteUnits(context, CoursesByKey(courses));
  courses.Close();
}

}  // namespace tha
