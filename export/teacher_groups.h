// PROFT's rows as the teacher groups the export writes. Rows with the same X_EMPLEADO (not blank)
// and F_TOMAPOS are one teacher under several codes: the platform replaces a teacher's timetable
// by each group it reads, so a second group of hers would replace the first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "run/report_text.h"

namespace tha {

class TeacherGroups {
 public:
  // A group, where its first row stands in PROFT. Texts are Windows-1252, as the table gives them.
  struct Group {
    std::string x_empleado;
    std::string f_tomapos;
    std::string nombre;              // the first row's NOMBRE; empty when PROFT has none
    std::vector<std::string> codes;  // each of its rows' ABREV once, in record order
    std::size_t rows = 0;
  };

  // Reads PROFT from its first row. Fails with the table's own missing-field text when it lacks
  // ABREV, X_EMPLEADO or F_TOMAPOS.
  explicit TeacherGroups(dbase::Table& profesor);

  const std::vector<Group>& Groups() const { return groups_; }

  // A warning for each teacher of several rows, naming her and her codes.
  void Report(std::vector<Warning>& warnings) const;

 private:
  std::vector<Group> groups_;
};

}  // namespace tha
