// Mid-year, the example school imported again after its timetable was solved: a teacher leaves,
// another with her initials arrives, a room and a unit go and a subject is renamed. Every other
// key keeps its code, a new key gets none the solved timetable uses, and the timetable solved
// before still exports every remaining lesson as it did.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "export/export_run.h"
#include "import/import_run.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecordClose = "      </grupo_datos>\r\n";

// The school's file (ISO-8859-1, CRLF, indented) without the record that holds `marker`.
std::string Without(std::string xml, const std::string& marker) {
  const std::size_t at = xml.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  const std::size_t start = xml.rfind("      <grupo_datos>", at);
  const std::size_t end = xml.find(kRecordClose, at) + kRecordClose.size();
  return xml.erase(start, end - start);
}

std::string Replaced(std::string xml, const std::string& from, const std::string& to) {
  for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at)) {
    xml.replace(at, from.size(), to);
    at += to.size();
  }
  return xml;
}

// A record of EMPLEADOS added at the end of the section, its fields named as the file names them.
std::string WithTeacher(std::string xml, const std::string& key, const std::string& names) {
  const std::size_t section = xml.find("<grupo_datos seq=\"EMPLEADOS\"");
  const std::size_t end = xml.find("\n    </grupo_datos>\r\n", section) + 1;
  xml.insert(end, "      <grupo_datos>\r\n"
                  "        <dato nombre_dato=\"X_EMPLEADO\">" + key + "</dato>\r\n"
                  "        <dato nombre_dato=\"F_TOMAPOS\">01/12/2026</dato>\r\n"
                  "        <dato nombre_dato=\"D_DEPARTAMENTO\">Lengua</dato>\r\n" +
                  Utf8ToCp1252(names) + kRecordClose);
  return xml;
}

// A working table's codes by the key of each row (UTF-8).
std::map<std::string, std::string> CodesByKey(const fs::path& work, const std::string& table,
                                              const std::vector<std::string>& key,
                                              const std::string& code) {
  std::vector<std::string> fields = key;
  fields.push_back(code);
  std::map<std::string, std::string> codes;
  for (const auto& row : ReadRows(work, table, fields)) {
    std::string joined;
    for (std::size_t i = 0; i < key.size(); ++i) joined += row[i] + "|";
    codes.emplace(joined, row.back());
  }
  return codes;
}

struct Tables {
  std::map<std::string, std::map<std::string, std::string>> codes;  // table -> key -> code
};

Tables ReadCodes(const fs::path& work) {
  Tables tables;
  tables.codes["PROFT"] = CodesByKey(work, "PROFT", {"X_EMPLEADO", "F_TOMAPOS"}, "ABREV");
  tables.codes["AULAT"] = CodesByKey(work, "AULAT", {"DEPCENTRO", "NOMBRE"}, "ABREV");
  tables.codes["GRUPOST"] = CodesByKey(work, "GRUPOST", {"CLAVE", "CLAVECURSO"}, "ABREV");
  tables.codes["ASIGNOMT"] = CodesByKey(work, "ASIGNOMT", {"NOMBRE", "CODTAREA"}, "COD");
  return tables;
}

// Every code of SOLUC's field.
std::set<std::string> SolucCodes(const fs::path& work, const std::string& field) {
  const std::vector<std::string> column = ReadColumn(work, "SOLUC", field);
  return {column.begin(), column.end()};
}

// A teacher's activity records as the export wrote them, by X_EMPLEADO and F_TOMAPOS.
using Activity = std::map<std::string, std::string>;
std::map<std::string, std::vector<Activity>> Timetables(const fs::path& document) {
  const ExchangeDocument written = ExchangeDocument::Load(document);
  std::map<std::string, std::vector<Activity>> timetables;
  for (const auto& group : written.Xml().select_nodes(
           "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos")) {
    const pugi::xml_node teacher = group.node();
    const std::string key = std::string(teacher.child("dato").text().get()) + "|" +
                            teacher.child("dato").next_sibling("dato").text().get();
    std::vector<Activity>& activities = timetables[key];
    for (pugi::xml_node activity : teacher.children("grupo_datos")) {
      Activity& fields = activities.emplace_back();
      for (pugi::xml_node dato : activity.children("dato")) {
        fields[dato.attribute("nombre_dato").value()] = dato.text().get();
      }
    }
  }
  return timetables;
}

// A working directory and the imports into it.
struct Directory {
  RunOutcome Import(const std::string& xml, ImportOptions options = {}) {
    WriteFile(file, xml);
    FakeHost host;
    host.file_answer = file.string();
    host.template_answer = "301";
    RunContext context{work.path(), SourceDir() / "examples", ""};
    options.backups = scratch / "copias";
    return RunImport(context, host, &report, options);
  }
  ScratchDir work;
  ScratchDir scratch;
  fs::path file = scratch / "centro.xml";
  ImportReport report;
};

// The example school imported, solved by the stand-in solver and exported.
struct MidYearWorld : Directory {
  MidYearWorld() {
    original = ReadFile(SourceDir() / "examples" / "centro-ejemplo.xml");
    EXPECT_EQ(Import(original), RunOutcome::kCompleted);
    first = ReadCodes(work.path());
    const ProcessResult solved =
        RunCommand(Quote(Utf8(ProgramPath("soluc-ejemplo"))) + " " + Quote(work.path().string()));
    EXPECT_EQ(solved.exit_code, 0) << solved.err;
    before = Export();
  }

  std::map<std::string, std::vector<Activity>> Export() {
    FakeHost host;
    host.file_answer = file.string();
    RunContext context{work.path(), SourceDir() / "examples", ""};
    ExportOptions options;
    options.output = scratch / "resultado.xml";
    EXPECT_EQ(RunExport(context, host, nullptr, options), RunOutcome::kCompleted);
    return Timetables(*options.output);
  }

  std::string original;
  Tables first;
  std::map<std::string, std::vector<Activity>> before;
};

// Every key of `now` that `was` has keeps its code there.
void ExpectKeptCodes(const Tables& was, const Tables& now) {
  for (const auto& [table, codes] : now.codes) {
    for (const auto& [key, code] : codes) {
      const auto old = was.codes.at(table).find(key);
      if (old != was.codes.at(table).end()) {
        EXPECT_EQ(code, old->second) << table << " " << key;
      }
    }
  }
}

TEST(MidYearReimport, ATeacherLeavesAndAnotherWithHerInitialsArrives) {
  MidYearWorld world;
  ASSERT_EQ(world.first.codes["PROFT"]["1042187|01/09/2011|"], "GLA");

  // She leaves: nobody else takes GLA, and everyone else's lessons come back as before.
  const std::string without = Without(world.original, ">1042187<");
  ASSERT_EQ(world.Import(without), RunOutcome::kCompleted);
  const Tables left = ReadCodes(world.work.path());
  ExpectKeptCodes(world.first, left);
  EXPECT_EQ(left.codes.at("PROFT").size(), world.first.codes.at("PROFT").size() - 1);
  bool named = false;
  for (const Warning& warning : world.report.warnings) {
    named = named || (warning.kind == WarningKind::kStaleSolution &&
                      warning.text.find("del profesor 'García López, Ana' (código 'GLA', clave "
                                        "'1042187')") != std::string::npos);
  }
  EXPECT_TRUE(named);
  auto after = world.Export();
  EXPECT_EQ(after.erase("1042187|01/09/2011"), 0u);
  std::map<std::string, std::vector<Activity>> expected = world.before;
  expected.erase("1042187|01/09/2011");
  EXPECT_TRUE(after == expected);

  // A new teacher with her initials gets a code no lesson of the solved timetable uses.
  ASSERT_EQ(world.Import(WithTeacher(without, "1099001",
                                     "        <dato nombre_dato=\"DES_APELLIDO1\">García</dato>\r\n"
                                     "        <dato nombre_dato=\"DES_APELLIDO2\">Lara</dato>\r\n"
                                     "        <dato nombre_dato=\"DES_NOMBRE\">Antonio</dato>\r\n")),
            RunOutcome::kCompleted);
  const Tables arrived = ReadCodes(world.work.path());
  ExpectKeptCodes(world.first, arrived);
  const std::string code = arrived.codes.at("PROFT").at("1099001|01/12/2026|");
  EXPECT_EQ(code.substr(0, 2), "GL");
  EXPECT_EQ(SolucCodes(world.work.path(), "PROF").count(Utf8ToCp1252(code)), 0u) << code;
  after = world.Export();
  EXPECT_TRUE(after.at("1099001|01/12/2026").empty());
  after.erase("1099001|01/12/2026");
  EXPECT_TRUE(after == expected);

  // Fresh codes: a first import's, as the same file gives in an empty directory.
  ImportOptions fresh;
  fresh.fresh_codes = true;
  ASSERT_EQ(world.Import(without, fresh), RunOutcome::kCompleted);
  const Tables refreshed = ReadCodes(world.work.path());
  Directory empty;
  ASSERT_EQ(empty.Import(without), RunOutcome::kCompleted);
  EXPECT_EQ(refreshed.codes, ReadCodes(empty.work.path()).codes);
  EXPECT_NE(refreshed.codes, arrived.codes);
}

// A room and a unit removed and a subject renamed: the others keep their codes; the renamed
// subject's new code is none the solved timetable uses; the lessons of what went are named; every
// lesson that does not involve them comes back as before.
TEST(MidYearReimport, ARoomAndAUnitGoAndASubjectIsRenamed) {
  MidYearWorld world;
  const std::string musica = Utf8ToCp1252("Música");
  const std::string changed = Replaced(
      Without(Without(world.original, ">A23<"), ">880103<"),
      "\"D_MATERIAC\">" + musica + "<", "\"D_MATERIAC\">" + Utf8ToCp1252("Música y Danza") + "<");
  ASSERT_EQ(world.Import(changed), RunOutcome::kCompleted);
  const Tables now = ReadCodes(world.work.path());
  ExpectKeptCodes(world.first, now);
  const std::string renamed = now.codes.at("ASIGNOMT").at("Música y Danza||");
  EXPECT_EQ(SolucCodes(world.work.path(), "ASIG").count(Utf8ToCp1252(renamed)), 0u) << renamed;
  std::set<std::string> named;
  for (const Warning& warning : world.report.warnings) {
    if (warning.kind != WarningKind::kStaleSolution) continue;
    for (const char* what :
         {"del aula 'Aula 2.3'", "de la unidad", "de la materia o actividad 'Música'"}) {
      if (warning.text.find(what) != std::string::npos) named.insert(what);
    }
  }
  EXPECT_EQ(named.size(), 3u);

  const auto after = world.Export();
  ASSERT_EQ(after.size(), world.before.size());
  std::size_t compared = 0;
  for (const auto& [teacher, activities] : world.before) {
    const std::vector<Activity>& now_written = after.at(teacher);
    ASSERT_EQ(now_written.size(), activities.size()) << teacher;
    for (std::size_t k = 0; k < activities.size(); ++k) {
      const Activity& was = activities[k];
      if (was.at("X_DEPENDENCIA") == "A23" || was.at("X_UNIDAD") == "880103" ||
          (was.at("X_MATERIAOMG") != "" &&
           now_written[k].at("X_MATERIAOMG") != was.at("X_MATERIAOMG"))) {
        continue;
      }
      EXPECT_EQ(now_written[k], was) << teacher << " " << k;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace tha::test
