// soluc-ejemplo: a stand-in for the timetable product's solver, for demonstrations and tests
// only. It places the sessions of every assignment of an imported working directory into the
// school-day slots and writes SOLUC.DBF the way the timetable product would: its own field
// layout, numeric DIA and HORA, a few lessons without a day and a few without a room. The same
// tables always give the same SOLUC.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dbase/dbase.h"
#include "run/paths.h"
#include "samples/soluc_table.h"
#include "storage/file_system.h"

namespace fs = std::filesystem;
using tha::dbase::OpenMode;
using tha::dbase::Table;

namespace {

struct Slot {
  int day = 0;
  int hour = 0;
};

using Lesson = tha::example::SolucLesson;

std::vector<std::string> ReadColumn(const fs::path& dir, const char* file, const char* field) {
  Table table(dir, file);
  table.Open(OpenMode::kShared);
  std::vector<std::string> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.AsText(field));
  return values;
}

// The distinct day-and-slot pairs of the template, by day and then slot number.
std::vector<Slot> ReadSlots(const fs::path& dir) {
  Table table(dir, "DIASHORAST.DBF");
  table.Open(OpenMode::kShared);
  std::set<std::pair<int, int>> pairs;
  for (table.First(); !table.Eof(); table.Next()) {
    pairs.emplace(table.AsInteger("DIA"), table.AsInteger("HORA"));
  }
  std::vector<Slot> slots;
  for (const auto& [day, hour] : pairs) slots.push_back({day, hour});
  return slots;
}

class Timetable {
 public:
  explicit Timetable(std::vector<Slot> slots) : slots_(std::move(slots)) {}

  // The first slot from `start` on (wrapping) where none of the three is busy; -1 when none.
  int FindFree(std::size_t start, const std::string& teacher, const std::string& unit,
               const std::string& room) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const int index = static_cast<int>((start + i) % slots_.size());
      if (Busy("P", teacher, index) || Busy("G", unit, index) || Busy("A", room, index)) continue;
      return index;
    }
    return -1;
  }

  void Take(int index, const std::string& teacher, const std::string& unit,
            const std::string& room) {
    Mark("P", teacher, index);
    Mark("G", unit, index);
    Mark("A", room, index);
  }

  const Slot& At(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  std::size_t Size() const { return slots_.size(); }

 private:
  bool Busy(const char* kind, const std::string& who, int index) const {
    return !who.empty() && busy_.count({kind, who, index}) > 0;
  }
  void Mark(const char* kind, const std::string& who, int index) {
    if (!who.empty()) busy_.insert({kind, who, index});
  }

  std::vector<Slot> slots_;
  std::set<std::tuple<std::string, std::string, int>> busy_;
};

std::vector<Lesson> Solve(const fs::path& dir) {
  const std::vector<std::string> teachers = ReadColumn(dir, "PROFT.DBF", "ABREV");
  const std::vector<std::string> rooms = ReadColumn(dir, "AULAT.DBF", "ABREV");
  Timetable timetable(ReadSlots(dir));
  if (teachers.empty()) throw std::runtime_error("PROFT no tiene profesores");

  std::vector<Lesson> lessons;
  Table asigt(dir, "ASIGT.DBF");
  asigt.Open(OpenMode::kShared);
  std::size_t assignment = 0;
  std::size_t cursor = 0;
  for (asigt.First(); !asigt.Eof(); asigt.Next(), ++assignment) {
    const std::string subject = asigt.AsText("CASIG");
    const std::string unit = asigt.AsText("CGRUP");
    const std::string teacher = teachers[assignment % teachers.size()];
    // Every seventeenth assignment has no room of its own.
    const std::string room =
        rooms.empty() || assignment % 17 == 16 ? "" : rooms[assignment % rooms.size()];
    const int sessions = static_cast<int>(std::lround(asigt.AsFloat("HORAS")));
    for (int session = 0; session < sessions; ++session) {
      Lesson lesson{teacher, 0, 0, subject, unit, "", room};
      // The last session of every thirteenth assignment stays without a day, as the solver
      // leaves lessons it could not place.
      const bool unplaced = assignment % 13 == 12 && session == sessions - 1;
      const int slot = unplaced || timetable.Size() == 0
                           ? -1
                           : timetable.FindFree(cursor, teacher, unit, room);
      if (slot >= 0) {
        timetable.Take(slot, teacher, unit, room);
        lesson.day = timetable.At(slot).day;
        lesson.hour = timetable.At(slot).hour;
        cursor = static_cast<std::size_t>(slot) + 7;  // spread the sessions over the week
      }
      lessons.push_back(lesson);
    }
  }

  // One duty per teacher for each activity of the catalogue, with the activity's key as TAREA.
  Table asignomt(dir, "ASIGNOMT.DBF");
  asignomt.Open(OpenMode::kShared);
  std::size_t activity = 0;
  for (asignomt.First(); !asignomt.Eof(); asignomt.Next()) {
    if (!asignomt.AsLogical("ESTAREA")) continue;
    const std::string teacher = teachers[activity++ % teachers.size()];
    Lesson lesson{teacher, 0, 0, asignomt.AsText("COD"), "", asignomt.AsText("CODTAREA"), ""};
    const int slot = timetable.Size() == 0 ? -1 : timetable.FindFree(cursor, teacher, "", "");
    if (slot >= 0) {
      timetable.Take(slot, teacher, "", "");
      lesson.day = timetable.At(slot).day;
      lesson.hour = timetable.At(slot).hour;
      cursor = static_cast<std::size_t>(slot) + 5;
    }
    lessons.push_back(lesson);
  }
  // The solver lists the lessons teacher by teacher, each teacher's week in order.
  std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) {
    return std::tie(a.teacher, a.day, a.hour) < std::tie(b.teacher, b.day, b.hour);
  });
  return lessons;
}

}  // namespace

int main(int argc, char** argv) {
  tha::SetBinaryStandardStreams();
  const std::vector<std::string> args = tha::CommandLineArguments(argc, argv);
  if (args.size() != 1 || args[0] == "--help") {
    std::cerr << "Uso: soluc-ejemplo DIRECTORIO_DE_TRABAJO\n"
                 "Sustituto de demostración del resolvedor de Horadex: escribe SOLUC.DBF a partir\n"
                 "de las tablas que dejó la importación. Solo para ejemplos y pruebas.\n";
    return 2;
  }
  try {
    const fs::path dir = tha::files::PathFromUtf8(args[0]);
    const std::vector<Lesson> lessons = Solve(dir);
    tha::example::WriteSoluc(dir, lessons);
    const auto without_day = std::count_if(lessons.begin(), lessons.end(),
                                           [](const Lesson& l) { return l.day == 0; });
    const auto without_room = std::count_if(lessons.begin(), lessons.end(),
                                            [](const Lesson& l) { return l.room.empty(); });
    std::cout << "SOLUC.DBF: " << lessons.size() << " sesiones (" << without_day
              << " sin día, " << without_room << " sin aula)\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
