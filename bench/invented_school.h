// Invented schools of a chosen size for the benchmark: the exchange file the platform would send,
// the level table beside the program, and the solved timetable the timetable product would write
// after an import. No real school, person or official table is behind any of it. The same size
// and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_host.h"

namespace tha::bench {

struct SchoolSize {
  std::string name;
  int teachers = 0;
  int courses = 0;
  int materias = 0;  // MATERIAS records, the same number in every course
  int units = 0;     // spread over the courses, a few to each
  int rooms = 0;
  int activities = 0;
  int templates = 0;  // school-day templates, each with its own slots
  int slots_per_template = 0;
  int lessons = 0;  // SOLUC rows
};

// How the school's names fall. kUsual: a few dozen subject names in variants, surnames and room
// codes as most schools have them. kCollisions: almost every subject record a name of its own,
// the names from stems that share their first three or four letters ("Matemáticas I", "...II",
// "Matemáticas Aplicadas ...", "Materiales ..."), teachers from a few families and rooms whose
// codes share their first letters, so that most short codes collide and have to be changed.
enum class Shape { kUsual, kCollisions };
const char* ShapeName(Shape shape);
std::optional<Shape> ShapeNamed(std::string_view name);

// small is a tenth of large; huge is large ten times over, on the same school day.
SchoolSize SmallSchool();
SchoolSize LargeSchool();
SchoolSize HugeSchool();
std::optional<SchoolSize> SchoolNamed(std::string_view name);

// The exchange file: ISO-8859-1 with its XML declaration, Windows line ends and indentation, as
// schools receive it.
std::string SchoolXml(const SchoolSize& size, Shape shape, std::uint64_t seed);

// Answers what a run asks of a person with the school's exchange file and, for the template
// choice, the morning template.
class SchoolHost : public RunHost {
 public:
  explicit SchoolHost(const std::filesystem::path& exchange_file);
  std::optional<std::string> ChooseExchangeFile(const std::string& current) override;
  void ShowMessage(const RunMessage& message) override;
  std::string ChooseTemplate(const TemplateChoice& choice) override;
  void SetBusy(bool busy) override;

 private:
  std::string exchange_file_;
};

// NIVELEX.DBF in `directory`, with most of the school's course offers: a real level table lacks
// the newest ones, and their courses take the level "Niv".
void WriteLevelTable(const SchoolSize& size, const std::filesystem::path& directory);

// SOLUC.DBF in a working directory the school was imported into, with the timetable product's own
// field layout: every lesson names an imported teacher, subject, unit, room and slot; a few have
// no day or no room, and some are duties (activities) with or without their key.
void WriteSoluc(const SchoolSize& size, std::uint64_t seed,
                const std::filesystem::path& working_directory);

}  // namespace tha::bench
