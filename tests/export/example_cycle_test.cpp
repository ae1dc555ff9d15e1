// The whole cycle on the example school: import, a solved timetable written by python3-dbf from
// the imported tables, export, and the result read back against the input file.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "exchange/exchange_document.h"
#include "import/read_sections.h"
#include "import/import_run.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// Reads the imported tables with dbfread and places every assignment twice and every activity
// once, the way the timetable product would: numeric DIA and HORA, every eleventh lesson without
// a day, every fifth without a room, activities with their key in TAREA.
const char* kSolveScript = R"(
import sys, dbf
from dbfread import DBF
work = sys.argv[1]
def rows(name):
    return list(DBF(work + '/' + name + '.DBF', encoding='cp1252'))
teachers = [r['ABREV'] for r in rows('PROFT')]
slots = sorted({(int(r['DIA']), int(r['HORA'])) for r in rows('DIASHORAST')})
rooms = [r['ABREV'] for r in rows('AULAT')]
table = dbf.Table(work + '/SOLUC.DBF',
                  'PROF C(4); DIA N(1,0); HORA N(2,0); ASIG C(4); CODGRUPO C(4); TAREA C(12); '
                  'AULA C(4); NSESION N(2,0)', dbf_type='db3', codepage='cp1252')
table.open(dbf.READ_WRITE)
i = 0
for r in rows('ASIGT'):
    for session in (1, 2):
        i += 1
        day, hour = slots[(i * 7) % len(slots)]
        if i % 11 == 0:
            day = 0
        room = '' if i % 5 == 0 else rooms[i % len(rooms)]
        table.append((teachers[i % len(teachers)], day, hour, r['CASIG'], r['CGRUP'], '', room,
                      session))
for r in rows('ASIGNOMT'):
    if r['ESTAREA']:
        i += 1
        day, hour = slots[(i * 3) % len(slots)]
        table.append((teachers[i % len(teachers)], day, hour, r['COD'], '', r['CODTAREA'], '', 1))
table.close()
)";

struct Lesson {
  int dia = 0;
  int hora = 0;
  std::string asig, codgrupo, tarea, aula;  // UTF-8
};

using Fields = std::map<std::string, std::string>;  // nombre_dato -> UTF-8 text

std::vector<std::vector<std::string>> ReadSection(const ExchangeDocument& document,
                                              const tha::Section& section) {
  std::vector<std::vector<std::string>> records;
  for (pugi::xml_node record : SectionRecords(document, section)) {
    const NodeList fields = RecordFields(record);
    if (fields.size() < 2) continue;
    std::vector<std::string>& texts = records.emplace_back();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      texts.push_back(Cp1252ToUtf8(FieldText(fields, i)));
    }
  }
  return records;
}

std::vector<std::string> Column(const fs::path& directory, const char* file, const char* field) {
  dbase::Table table(directory, file);
  table.Open(dbase::OpenMode::kShared);
  std::vector<std::string> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(Cp1252ToUtf8(table.AsText(field)));
  return values;
}

// Imports the example school, lets `solve` write SOLUC into the working directory, exports, and
// checks that every lesson with a day comes back once, under its teacher, with the input's keys
// for unit, course, subject and slot and the period's dates.
void CheckCycle(const std::function<void(const fs::path& work)>& solve) {
  const fs::path input = SourceDir() / "examples" / "centro-ejemplo.xml";
  ScratchDir work;
  ScratchDir out;
  FakeHost host;
  host.file_answer = input.string();
  host.template_answer = "301";
  RunContext context{work.path(), SourceDir() / "examples", ""};
  ASSERT_EQ(RunImport(context, host), RunOutcome::kCompleted);

  solve(work.path());
  if (::testing::Test::HasFatalFailure()) return;

  // The export's dialog is cancelled: it takes the file the import chose.
  host.file_answer.reset();
  ExportOptions options;
  options.output = out / "resultado.xml";
  ExportReport report;
  ASSERT_EQ(RunExport(context, host, &report, options), RunOutcome::kCompleted);

  const ExchangeDocument source = ExchangeDocument::Load(input);
  const auto empleados = ReadSection(source, sections::kEmpleados);
  const auto materias = ReadSection(source, sections::kMaterias);
  const auto unidades = ReadSection(source, sections::kUnidades);
  const auto dependencias = ReadSection(source, sections::kDependencias);
  const auto actividades = ReadSection(source, sections::kActividades);
  const auto jornadas = ReadSection(source, sections::kJornadas);
  const auto tramos = ReadSection(source, sections::kTramos);

  std::set<std::pair<std::string, std::string>> subject_keys;  // course key, subject key
  for (const auto& m : materias) subject_keys.emplace(m[0], m[1]);
  std::map<std::string, std::string> unit_course;  // unit key -> course key
  for (const auto& u : unidades) unit_course[u[0]] = u[2];
  std::set<std::string> activity_keys;
  for (const auto& a : actividades) activity_keys.insert(a[1]);
  std::vector<std::string> period;
  for (const auto& j : jornadas) {
    if (j[0] == "301") period = {j[2], j[3]};
  }
  ASSERT_EQ(period.size(), 2u);
  // Slot number h is the h-th distinct start minute of the template; the first slot record in
  // document order with that start gives the key.
  std::vector<int> starts;
  for (const auto& t : tramos) {
    if (t[4] == "301") starts.push_back(std::stoi(t[2]));
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  auto slot_of = [&](int hora) -> const std::vector<std::string>& {
    for (const auto& t : tramos) {
      if (t[4] == "301" && std::stoi(t[2]) == starts.at(hora - 1)) return t;
    }
    throw std::logic_error("no slot");
  };
  // AULAT holds one row per room record, in order; a room with a code goes back under it.
  const std::vector<std::string> room_codes = Column(work.path(), "AULAT.DBF", "ABREV");
  ASSERT_EQ(room_codes.size(), dependencias.size());
  std::map<std::string, std::string> platform_room;
  for (std::size_t i = 0; i < room_codes.size(); ++i) {
    platform_room[room_codes[i]] = dependencias[i][0].empty() ? room_codes[i] : dependencias[i][0];
  }

  const std::vector<std::string> teacher_codes = Column(work.path(), "PROFT.DBF", "ABREV");
  ASSERT_EQ(teacher_codes.size(), empleados.size());
  std::map<std::string, std::vector<Lesson>> lessons;
  std::size_t with_day = 0;
  {
    dbase::Table soluc(work.path(), "SOLUC.DBF");
    soluc.Open(dbase::OpenMode::kShared);
    for (soluc.First(); !soluc.Eof(); soluc.Next()) {
      if (soluc.AsInteger("DIA") == 0) continue;
      ++with_day;
      lessons[soluc.AsText("PROF")].push_back(
          {soluc.AsInteger("DIA"), soluc.AsInteger("HORA"), Cp1252ToUtf8(soluc.AsText("ASIG")),
           Cp1252ToUtf8(soluc.AsText("CODGRUPO")), Cp1252ToUtf8(soluc.AsText("TAREA")),
           Cp1252ToUtf8(soluc.AsText("AULA"))});
    }
  }
  ASSERT_GT(with_day, 50u);

  const ExchangeDocument written = ExchangeDocument::Load(*options.output);
  const auto groups = written.Xml().select_nodes(
      "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos");
  ASSERT_EQ(groups.size(), empleados.size());

  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> keys_of;
  std::size_t activities = 0;
  for (std::size_t n = 0; n < groups.size(); ++n) {
    const pugi::xml_node group = groups[n].node();
    SCOPED_TRACE(group.attribute("seq").value());
    EXPECT_STREQ(group.child("dato").text().get(), empleados[n][0].c_str());
    EXPECT_STREQ(group.child("dato").next_sibling("dato").text().get(), empleados[n][1].c_str());

    const std::vector<Lesson>& own = lessons[Utf8ToCp1252(teacher_codes[n])];
    std::vector<Fields> written_activities;
    for (pugi::xml_node activity : group.children("grupo_datos")) {
      Fields& fields = written_activities.emplace_back();
      for (pugi::xml_node dato : activity.children("dato")) {
        fields[dato.attribute("nombre_dato").value()] = dato.text().get();
      }
    }
    ASSERT_EQ(written_activities.size(), own.size());
    EXPECT_EQ(group.attribute("registros").as_string(), std::to_string(own.size()));
    activities += own.size();

    for (std::size_t k = 0; k < own.size(); ++k) {
      const Lesson& lesson = own[k];
      const Fields& a = written_activities[k];
      const auto& slot = slot_of(lesson.hora);
      EXPECT_EQ(a.at("N_DIASEMANA"), std::to_string(lesson.dia));
      EXPECT_EQ(a.at("X_TRAMO"), slot[0]);
      EXPECT_EQ(a.at("N_HORINI"), slot[2]);
      EXPECT_EQ(a.at("N_HORFIN"), slot[3]);
      EXPECT_EQ(a.at("F_INICIO"), period[0]);
      EXPECT_EQ(a.at("F_FIN"), period[1]);
      EXPECT_EQ(a.at("X_DEPENDENCIA"), lesson.aula.empty() ? "" : platform_room.at(lesson.aula));
      if (lesson.tarea.empty()) {
        EXPECT_TRUE(subject_keys.count({a.at("X_OFERTAMATRIG"), a.at("X_MATERIAOMG")}))
            << a.at("X_OFERTAMATRIG") << " " << a.at("X_MATERIAOMG");
        EXPECT_EQ(unit_course.at(a.at("X_UNIDAD")), a.at("X_OFERTAMATRIG"));
        EXPECT_EQ(a.at("X_ACTIVIDAD"), "1");
        // One subject and unit of the timetable is one subject and unit of the platform.
        const auto [it, added] = keys_of.try_emplace({lesson.asig, lesson.codgrupo},
                                                     a.at("X_MATERIAOMG"), a.at("X_UNIDAD"));
        EXPECT_EQ(it->second, std::make_pair(a.at("X_MATERIAOMG"), a.at("X_UNIDAD")));
      } else {
        EXPECT_EQ(a.at("X_ACTIVIDAD"), lesson.tarea);
        EXPECT_TRUE(activity_keys.count(lesson.tarea)) << lesson.tarea;
      }
    }
  }
  EXPECT_EQ(activities, with_day);
  EXPECT_EQ(report.activities, with_day);
  std::set<std::pair<std::string, std::string>> distinct_keys;
  for (const auto& [codes, keys] : keys_of) distinct_keys.insert(keys);
  EXPECT_EQ(distinct_keys.size(), keys_of.size());
}

TEST(ExampleCycle, ASolutionWrittenByPythonDbfComesBackWhole) {
  THA_NEEDS_PYTHON();
  CheckCycle([](const fs::path& work) {
    const ProcessResult solved = RunPython(kSolveScript, {work.string()});
    ASSERT_EQ(solved.exit_code, 0) << solved.err;
  });
}

TEST(ExampleCycle, TheStandInSolversSolutionComesBackWhole) {
  CheckCycle([](const fs::path& work) {
    const ProcessResult solved =
        RunCommand(Quote(Utf8(ProgramPath("soluc-ejemplo"))) + " " + Quote(work.string()));
    ASSERT_EQ(solved.exit_code, 0) << solved.err;
  });
}

}  // namespace
}  // namespace tha::test
