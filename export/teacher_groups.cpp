/*
 * Folds PROFT's rows into groups in one pass, then builds the warnings from the row counts and
 * codes gathered on the way. A map that lives only for the pass leads from a key to a place in the
 * list, which keeps the order of first rows. Texts are stored untrimmed; only the keys and the
 * warnings trim them.
 */
#include "export/teacher_groups.h"

#include <string_view>

#include "text/ascii.h"
#include "run/report_text.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"

namespace tha {

TeacherGroups::TeacherGroups(dbase::Table& profesor) {
  const std::size_t abrev = profesor.FieldIndex("ABREV");
  const std::size_t x_empleado = profesor.FieldIndex("X_EMPLEADO");
  const std::size_t f_tomapos = profesor.FieldIndex("F_TOMAPOS");
  const bool named = profesor.HasField("NOMBRE");
  const std::size_t nombre = named ? profesor.FieldIndex("NOMBRE") : 0;

  // A teacher's group by her X_EMPLEADO and F_TOMAPOS, trimmed as the platform's keys are.
  TextKeyedList<std::size_t, HashText> by_key;
  std::string key;
  for (const dbase::Row& row : profesor.Rows()) {
    const std::string_view code = row.Text(abrev);
    const std::string_view empleado = row.Text(x_empleado);
    const std::string_view tomapos = row.Text(f_tomapos);

    // A row without X_EMPLEADO is a group of its own, as every row was before.
    std::size_t group = groups_.size();
    if (!IsBlank(empleado)) {
      key.assign(TrimControl(empleado));
      // The NUL keeps the two texts apart: without it "12" with "3" and "1" with "23" would both
      // give "123".
      key += '\0';
      key += TrimControl(tomapos);
      // A new key stores the place its group is about to take, a known one gives back the earlier
      // place: with two groups, a repeat of the first gives 0, not 2, and nothing is pushed below.
      group = *by_key.TryEmplace(key, groups_.size()).first;
    }
    if (group == groups_.size()) {
      groups_.push_back({std::string(empleado), std::string(tomapos),
                         named ? std::string(row.Text(nombre)) : std::string(), {}, 0});
    }
    Group& own = groups_[group];
    ++own.rows;
    bool known = false;
    for (const std::string& other : own.codes) known = known || other == code;
    if (!known) own.codes.emplace_back(code);
  }
}

void TeacherGroups::Report(std::vector<Warning>& warnings) const {
  for (const Group& group : groups_) {
    // Rows decide, not codes: two rows with the same ABREV still warn, in the singular wording.
    if (group.rows < 2) continue;
    std::string codes;
    for (const std::string& code : group.codes) {
      codes += (codes.empty() ? "" : ", ") + Quoted(TrimControl(code));
    }
    const std::string name =
        IsBlank(group.nombre) ? std::string() : Cp1252ToUtf8(TrimControl(group.nombre)) + " ";
    // Left without its closing parenthesis, since one text goes on with F_TOMAPOS and the other
    // closes it at once.
    const std::string key = "(X_EMPLEADO " + Quoted(TrimControl(group.x_empleado));
    const std::string who = name + key + ", F_TOMAPOS " + Quoted(TrimControl(group.f_tomapos)) + ")";
    warnings.push_back(
        {WarningKind::kTeachersUnderSeveralCodes,
         "PROFT tiene " + std::to_string(group.rows) + " filas del profesor " + who +
             (group.codes.size() == 1 ? ", con el código " : ", con los códigos ") + codes +
             ": se escribe un solo horario, con las clases de todos.",
         name + key + "): " + codes,
         {}});
  }
}

}  // namespace tha
