// TransformarMaterias and TransformarActividades: the subject catalogue ASIGNOMT, one row per
// distinct subject name, then one row per activity.
#include <optional>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "text/ascii.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/kept_codes.h"
#include "import/step_support.h"
#include "import/unique_abbreviation.h"

namespace tha {

namespace {

struct Activity {
  std::string key;
  std::string name;
};

// The records of ACTIVIDADES that pass the record test, in document order.
std::vector<Activity> Activities(ImportContext& context) {
  std::vector<Activity> activities;
  for (const NodeList& fields : SectionFields(context, sections::kActividades)) {
    activities.push_back({FieldText(fields, sections::actividad::kClave),
                          FieldText(fields, sections::actividad::kNombre)});
  }
  return activities;
}

}  // namespace

void TransformarMaterias(ImportContext& context) {
  CreateFreshTable(context, tables::kAsignomt);
  dbase::Table table = OpenStagedTable(context, tables::kAsignomt);
  StoredCodes stored_codes;
  CodeKeeping keeping(context.replaced, &ReplacedCodes::subjects);

  struct Subject {
    std::string_view name;            // in the run's list of distinct names
    std::optional<std::string> kept;  // the code the subject had in the replaced table
    std::string code;                 // the kept code, or the issued one shortened to 4
  };
  const TextList& names = DistinctSubjectNames(context).names;
  std::vector<Subject> subjects;
  for (std::size_t i = 0; i < names.Size(); ++i) {
    const std::string_view name = names[i];
    subjects.push_back({name, keeping.Keep([&] { return SubjectKey(name); }, stored_codes), {}});
  }
  keeping.HoldTheRest(context.codigos_usados, stored_codes);
  IssuedCodes codigos_usados(context.codigos_usados);
  // A name NombresVistos already holds adds nothing: the distinct names are the records that
  // remain, and the assignments step finds their rows again by the same list.
  std::string upper;
  for (Subject& subject : subjects) {
    upper = subject.name;
    MakeUpperAscii(upper);
    context.nombres_vistos.Add(upper);
    if (subject.kept) {
      subject.code = *subject.kept;
      continue;
    }
    const std::string r = codigos_usados.Issue(Left(subject.name, 4), 3);
    subject.code = r.size() <= 4 ? r : r.substr(0, 2) + r.substr(r.size() - 2);
  }

  // COD is unique across subjects and activities: a subject whose code has to change keeps clear
  // of the codes the activities will ask for.
  for (const Subject& subject : subjects) {
    if (!subject.kept) stored_codes.Plan(subject.code);
  }
  for (const Activity& activity : Activities(context)) stored_codes.Plan(activity.key);

  // The fields by position: a school has thousands of subjects.
  const std::size_t cod_field = table.FieldIndex("COD");
  const std::size_t codlargo_field = table.FieldIndex("CODLARGO");
  const std::size_t nombre_field = table.FieldIndex("NOMBRE");
  for (const Subject& subject : subjects) {
    const std::string_view name = subject.name;
    const std::string cod = subject.kept ? subject.code : stored_codes.Claim(subject.code);
    WarnIfCodeChanged(
        context, tables::kAsignomt, "COD", [&] { return Described("la materia ", name); },
        subject.code, cod);

    table.Append();
    table.SetTextAt(cod_field, cod);
    table.SetTextAt(codlargo_field, std::string_view(name).substr(0, 8));
    table.SetTextAt(nombre_field, name);
    table.SetLogical("ESTAREA", false);
    table.Post();
  }
  table.Close();
}

void TransformarActividades(ImportContext& context) {
  dbase::Table table = OpenStagedTable(context, tables::kAsignomt);

  // Activity codes must differ from the subjects' codes too, so that a lesson's code names one row.
  StoredCodes stored_codes;
  const std::size_t cod_field = table.FieldIndex("COD");
  for (const dbase::Row& row : table.Rows()) stored_codes.Hold(row.Text(cod_field));
  CodeKeeping keeping(context.replaced, &ReplacedCodes::activities, &ReplacedCodes::subjects);
  const std::vector<Activity> activities = Activities(context);
  std::vector<std::optional<std::string>> kept;
  for (const Activity& activity : activities) {
    kept.push_back(keeping.Keep([&] { return ActivityKey(activity.key); }, stored_codes));
  }
  std::vector<std::string> held;  // activities take their keys, not the rule's codes
  keeping.HoldTheRest(held, stored_codes);
  for (std::size_t i = 0; i < activities.size(); ++i) {
    if (!kept[i]) stored_codes.Plan(activities[i].key);
  }

  for (std::size_t i = 0; i < activities.size(); ++i) {
    const std::string& key = activities[i].key;
    const std::string& name = activities[i].name;
    const std::string cod = kept[i] ? *kept[i] : stored_codes.Claim(key);
    // A kept code was the school's before: it is not changed now.
    WarnIfCodeChanged(
        context, tables::kAsignomt, "COD", [&] { return Described("la actividad ", key); },
        kept[i] ? cod : key, cod);
    WarnIfCut(context, tables::kAsignomt, "CODTAREA", key);

    table.Append();
    table.SetText("COD", cod);
    table.SetText("CODLARGO", Left(name, 8));
    table.SetText("NOMBRE", name);
    table.SetText("CODTAREA", key);
    table.SetLogical("ESTAREA", true);
    table.Post();
  }
  table.Close();

  context.codigos_usados.clear();
  context.nombres_vistos.Clear();
}

}  // namespace tha
