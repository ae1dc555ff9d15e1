// SOLUC.DBF as the timetable product writes it: its own field layout, with the fields the
// converter reads among others it keeps, and numeric DIA and HORA. Written by the stand-in solver
// and by the benchmark's invented schools.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"

namespace tha::example {

struct SolucLesson {
  std::string teacher;  // PROFT's ABREV
  int day = 0;          // 0 for a lesson the solver could not place
  int hour = 0;
  std::string subject;  // ASIGNOMT's COD
  std::string unit;     // GRUPOST's ABREV, empty for a duty
  std::string task;     // an activity's key, or empty
  std::string room;     // AULAT's ABREV, or empty
};

// Writes `directory`/SOLUC.DBF anew with the lessons in the order given.
inline void WriteSoluc(const std::filesystem::path& directory,
                       const std::vector<SolucLesson>& lessons) {
  using dbase::FieldKind;
  const std::vector<dbase::FieldSpec> fields{
      {"NUMERO", FieldKind::kInteger, 11, 0}, {"PROF", FieldKind::kText, 4, 0},
      {"DIA", FieldKind::kInteger, 11, 0},    {"HORA", FieldKind::kInteger, 11, 0},
      {"ASIG", FieldKind::kText, 4, 0},       {"CODGRUPO", FieldKind::kText, 4, 0},
      {"TAREA", FieldKind::kText, 12, 0},     {"AULA", FieldKind::kText, 4, 0},
      {"FIJA", FieldKind::kLogical, 1, 0},    {"PESO", FieldKind::kFloat, 8, 2}};
  dbase::DeleteIfExists(directory / "SOLUC.MDX");
  dbase::CreateTable(directory, tables::kSoluc.name, fields);
  dbase::Table soluc(directory, std::string(tables::kSoluc.file));
  soluc.Open(dbase::OpenMode::kExclusive);
  int number = 1;
  for (const SolucLesson& lesson : lessons) {
    soluc.Append();
    soluc.SetInteger("NUMERO", number++);
    soluc.SetText("PROF", lesson.teacher);
    soluc.SetInteger("DIA", lesson.day);
    soluc.SetInteger("HORA", lesson.hour);
    soluc.SetText("ASIG", lesson.subject);
    soluc.SetText("CODGRUPO", lesson.unit);
    soluc.SetText("TAREA", lesson.task);
    soluc.SetText("AULA", lesson.room);
    soluc.SetLogical("FIJA", false);
    soluc.SetFloat("PESO", 1.0);
    soluc.Post();
  }
  soluc.Close();
}

}  // namespace tha::example
