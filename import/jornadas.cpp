// TransformarJornadas: the chosen school-day template's slots, numbered by start time, for every
// weekday (DIASHORAST, through the scratch table DIASHORAST2), and its period (PERIODOS).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "import/import_steps.h"
#include "import/step_support.h"
#include "import/template_choice.h"

namespace tha {

namespace {

// `SelectedJornada`: the only template's code, or the one the person chooses when there are more.
// Nothing when the document has no template code to take.
std::optional<std::string> ChooseJornada(ImportContext& context) {
  const std::vector<NodeList>& records = SectionFields(context, sections::kJornadas);
  if (records.size() >= 2) {
    const TemplateChoice choice(context.document);
    return TemplateChoice::Result(context.host.ChooseTemplate(choice));
  }
  // No template at all: an empty code would take every slot that lacks one. A template record
  // whose code field is empty is a template all the same, and its slots are those without code.
  if (records.empty()) return std::nullopt;
  const NodeList& fields = records.front();
  if (fields.empty()) return std::nullopt;
  return FieldText(fields, sections::jornada::kClave);
}

// First pass: a DIASHORAST2 row per slot of the chosen template and weekday, HORA holding the
// slot's record number r. Returns the slot keys of the template by start minute.
std::map<std::int32_t, std::vector<std::string>> WriteSlotsByRecord(ImportContext& context) {
  std::map<std::int32_t, std::vector<std::string>> keys_by_start;
  dbase::Table scratch = OpenStagedTable(context, tables::kDiashorast2);
  int r = 1;
  for (const NodeList& fields : SectionFields(context, sections::kTramos)) {
    if (!PassesRecordTest(fields)) continue;
    const std::string key = FieldText(fields, sections::tramo::kClave);
    const std::string text = FieldText(fields, sections::tramo::kTexto);
    const std::string start_text = FieldText(fields, sections::tramo::kInicio);
    const std::string end_text = FieldText(fields, sections::tramo::kFin);
    const std::string jornada = FieldText(fields, sections::tramo::kJornada);
    if (jornada == context.selected_jornada) {
      const std::int32_t start = dbase::ParseWholeNumber(start_text);
      const std::int32_t end = dbase::ParseWholeNumber(end_text);
      // 64 bits: the difference of two 32-bit minutes may not fit in 32.
      const std::int64_t length = std::int64_t{end} - start;
      for (int d = 1; d <= 7; ++d) {
        scratch.Append();
        scratch.SetText("DIHO", std::to_string(d) + std::to_string(r));
        scratch.SetText("CODDIHO", key);
        scratch.SetText("DIA", std::to_string(d));
        scratch.SetText("TEXTODIA", "");
        scratch.SetText("HORA", std::to_string(r));
        scratch.SetText("TEXTOHOR", text);
        scratch.SetText("HORADESDE", MinutesToClock(start));
        scratch.SetText("HORAHASTA", MinutesToClock(end));
        scratch.SetText("MINUTOS", std::to_string(length));
        scratch.SetInteger("ORDEN", start);
        scratch.Post();
      }
      keys_by_start[start].push_back(key);
      WarnIfCut(context, tables::kDiashorast, "CODDIHO", key);
    }
    ++r;
  }
  scratch.Close();
  return keys_by_start;
}

// Second pass: the scratch rows in ascending start minute become DIASHORAST rows, the slot
// number s counting the distinct start minutes from 1.
void NumberSlotsByStart(ImportContext& context) {
  dbase::Table scratch = OpenStagedTable(context, tables::kDiashorast2);
  scratch.SetIndexOrder("ORDEN");
  dbase::Table slots = OpenStagedTable(context, tables::kDiashorast);
  const std::size_t orden = scratch.FieldIndex("ORDEN");
  const std::size_t dia = scratch.FieldIndex("DIA");
  const std::size_t coddiho = scratch.FieldIndex("CODDIHO");
  const std::size_t textohor = scratch.FieldIndex("TEXTOHOR");
  const std::size_t horadesde = scratch.FieldIndex("HORADESDE");
  const std::size_t horahasta = scratch.FieldIndex("HORAHASTA");
  const std::size_t minutos = scratch.FieldIndex("MINUTOS");
  std::optional<std::int32_t> p;  // the start minute of slot s
  int s = 0;
  for (const dbase::Row& row : scratch.Rows()) {
    const std::int32_t start = row.Integer(orden);
    if (!p || start > *p) {
      ++s;
      p = start;
    }
    slots.Append();
    slots.SetText("DIHO", std::string(row.Text(dia)) + std::to_string(s));
    slots.SetText("CODDIHO", row.Text(coddiho));
    slots.SetText("DIA", row.Text(dia));
    slots.SetText("TEXTODIA", "");
    slots.SetText("HORA", std::to_string(s));
    slots.SetText("TEXTOHOR", row.Text(textohor));
    slots.SetText("HORADESDE", row.Text(horadesde));
    slots.SetText("HORAHASTA", row.Text(horahasta));
    slots.SetText("MINUTOS", row.Text(minutos));
    slots.Post();
  }
  scratch.Close();
  slots.Close();
}

// The period: a PERIODOS row for every template record that carries the chosen code. Returns
// the number of rows.
int WritePeriod(ImportContext& context) {
  dbase::Table periods = OpenStagedTable(context, tables::kPeriodos);
  int rows = 0;
  // Every record, without the record test: the template dialog offers every one of them.
  for (const NodeList& fields : SectionFields(context, sections::kJornadas)) {
    const std::string code = FieldText(fields, sections::jornada::kClave);
    if (code != context.selected_jornada) continue;
    periods.Append();
    periods.SetText("CJORNADA", code);
    periods.SetText("JORNADA", FieldText(fields, sections::jornada::kNombre));
    periods.SetText("FECINI", FieldText(fields, sections::jornada::kInicio));
    periods.SetText("FECFIN", FieldText(fields, sections::jornada::kFin));
    periods.Post();
    ++rows;
  }
  periods.Close();
  return rows;
}

}  // namespace

std::string MinutesToClock(int minutes) {
  // Rounded down, so that the minutes are never negative.
  std::int64_t hours = minutes / 60;
  std::int64_t rest = minutes % 60;
  if (rest < 0) {
    rest += 60;
    --hours;
  }
  auto two_digits = [](std::int64_t value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
  };
  return two_digits(hours) + ":" + two_digits(rest);
}

void TransformarJornadas(ImportContext& context) {
  CreateFreshTable(context, tables::kDiashorast);
  CreateFreshTable(context, tables::kDiashorast2, {tables::kOrdenIndex});
  // Not deleted first, unlike the other tables: creating it replaces it all the same.
  CreateStagedTable(context, tables::kPeriodos);

  const std::optional<std::string> chosen = ChooseJornada(context);
  context.selected_jornada = chosen.value_or("");
  context.report.selected_jornada = context.selected_jornada;
  if (!chosen) {
    // An empty code would match every slot and template record that lacks one.
    context.Warn(WarningKind::kRowsIncomplete,
                 "El documento no tiene ninguna plantilla horaria con código "
                 "(JORNADAS_ESCOLARES): DIASHORAST y PERIODOS quedan vacías.");
    return;
  }

  const auto keys_by_start = WriteSlotsByRecord(context);
  NumberSlotsByStart(context);
  const int periods = WritePeriod(context);

  const std::string jornada = Quoted(context.selected_jornada);
  if (keys_by_start.empty()) {
    context.Warn(WarningKind::kRowsIncomplete,
                 "La plantilla " + jornada + " no tiene tramos horarios: DIASHORAST queda vacía.");
  }
  for (const auto& [start, keys] : keys_by_start) {
    if (keys.size() < 2) continue;
    std::string list;
    for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + Quoted(key);
    context.Warn(WarningKind::kRowsIncomplete,
                 "Los tramos " + list + " de la plantilla " + jornada +
                     " empiezan a la misma hora (" + MinutesToClock(start) +
                     ") y comparten número de tramo.");
  }
  if (periods == 0) {
    context.Warn(WarningKind::kRowsIncomplete,
                 "La plantilla " + jornada + " no está en JORNADAS_ESCOLARES: PERIODOS queda vacía.");
  }
}

}  // namespace tha
