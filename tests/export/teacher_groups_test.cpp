// One teacher in several PROFT rows (the same X_EMPLEADO and F_TOMAPOS under other codes) is
// written once: the platform replaces a teacher's timetable by each group it reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"

namespace tha::test {
namespace {

struct WrittenGroup {
  std::string x_empleado;
  std::string f_tomapos;
  std::string registros;
  std::vector<std::string> lessons;  // "N_DIASEMANA X_TRAMO" of each activity, in order
};

std::vector<WrittenGroup> ReadGroups(const pugi::xml_node horarios) {
  std::vector<WrittenGroup> groups;
  for (const pugi::xml_node group : horarios.children("grupo_datos")) {
    WrittenGroup& written = groups.emplace_back();
    written.x_empleado = group.find_child_by_attribute("nombre_dato", "X_EMPLEADO").text().get();
    written.f_tomapos = group.find_child_by_attribute("nombre_dato", "F_TOMAPOS").text().get();
    written.registros = group.attribute("registros").value();
    for (const pugi::xml_node activity : group.children("grupo_datos")) {
      written.lessons.push_back(
          std::string(
              activity.find_child_by_attribute("nombre_dato", "N_DIASEMANA").text().get()) +
          " " + activity.find_child_by_attribute("nombre_dato", "X_TRAMO").text().get());
    }
  }
  return groups;
}

bool operator==(const WrittenGroup& a, const WrittenGroup& b) {
  return a.x_empleado == b.x_empleado && a.f_tomapos == b.f_tomapos &&
         a.registros == b.registros && a.lessons == b.lessons;
}

void PrintTo(const WrittenGroup& group, std::ostream* out) {
  *out << group.x_empleado << "/" << group.f_tomapos << " registros " << group.registros << ":";
  for (const std::string& lesson : group.lessons) *out << " [" << lesson << "]";
}

TEST(TeacherGroups, ATeacherUnderTwoCodesIsOneGroupWithTheLessonsOfEach) {
  ExportWorld world;
  const char* ana = "García López, Ana";
  WriteTable(world.work.path(), "PROFT", tables::Proft(),
             {{{"ABREV", "GLA"}, {"NOMBRE", ana}, {"X_EMPLEADO", "E1001"},
               {"F_TOMAPOS", "01/09/2020"}},
              {{"ABREV", "O'N"}, {"NOMBRE", "O'Neill Ruiz, Juan"}, {"X_EMPLEADO", "E1002"},
               {"F_TOMAPOS", "15/09/2021"}},
              // the same teacher under a second code
              {{"ABREV", "GL2"}, {"NOMBRE", ana}, {"X_EMPLEADO", "E1001"},
               {"F_TOMAPOS", "01/09/2020"}},
              // no X_EMPLEADO: each row its own group, as before
              {{"ABREV", "PJ"}, {"NOMBRE", "Pérez , Juan"}},
              {{"ABREV", "PJ2"}, {"NOMBRE", "Pérez , Juan"}},
              // another post of hers: another teacher for the platform
              {{"ABREV", "gla"}, {"NOMBRE", ana}, {"X_EMPLEADO", "E1001"},
               {"F_TOMAPOS", "01/10/2022"}},
              // her first code once more, her key with a blank before it: its lessons are
              // written once
              {{"ABREV", "GLA"}, {"NOMBRE", ana}, {"X_EMPLEADO", " E1001"},
               {"F_TOMAPOS", "01/09/2020"}}});
  WriteSoluc(world.work.path(), kNumericDayAndSlot, R"([
    ["GL2", 2, 1, "MAT", "1A", "", "", 1, ""],
    ["GLA", 1, 1, "MAT", "1A", "", "", 2, ""],
    ["O'N", 1, 2, "LEN", "1B", "", "", 3, ""],
    ["GL2", 2, 2, "MAT", "1A", "", "", 4, ""],
    ["GLA", 3, 12, "MAT", "1A", "", "", 5, ""],
    ["PJ", 3, 1, "MAT", "1A", "", "", 6, ""],
    ["gla", 3, 2, "MAT", "1A", "", "", 7, ""],
    ["PJ2", 1, 12, "MAT", "1A", "", "", 8, ""]
  ])");
  ASSERT_EQ(world.Run(), RunOutcome::kCompleted);

  const ExchangeDocument written = ExchangeDocument::Load(world.Output());
  const pugi::xml_node horarios =
      written.Xml()
          .select_node("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']")
          .node();
  // The frame counts the groups written, not PROFT's rows.
  EXPECT_STREQ(horarios.attribute("registros").value(), "5");
  EXPECT_EQ(ReadGroups(horarios),
            (std::vector<WrittenGroup>{
                {"E1001", "01/09/2020", "4", {"1 101", "3 112", "2 101", "2 102"}},
                {"E1002", "15/09/2021", "1", {"1 102"}},
                {"", "", "1", {"3 101"}},
                {"", "", "1", {"1 112"}},
                {"E1001", "01/10/2022", "1", {"3 102"}}}));
  std::vector<std::string> seqs;
  for (const pugi::xml_node group : horarios.children("grupo_datos")) {
    seqs.push_back(group.attribute("seq").value());
  }
  EXPECT_EQ(seqs.back(), "HORARIO_REGULAR_PROFESOR_5");
  EXPECT_EQ(world.report.teachers, 5u);
  EXPECT_EQ(world.report.activities, 8u);

  ASSERT_EQ(world.report.warnings.size(), 1u) << world.report.Text();
  EXPECT_EQ(world.report.warnings[0].kind, WarningKind::kTeachersUnderSeveralCodes);
  EXPECT_EQ(world.report.warnings[0].text,
            "PROFT tiene 3 filas del profesor García López, Ana (X_EMPLEADO 'E1001', F_TOMAPOS "
            "'01/09/2020'), con los códigos 'GLA', 'GL2': se escribe un solo horario, con las "
            "clases de todos.");
}

}  // namespace
}  // namespace tha::test
