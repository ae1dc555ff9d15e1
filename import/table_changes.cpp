/*
 * Finds what changed between two folders of DBF tables and words it in Spanish. CompareTableSets
 * walks kCompared; for each entry ReadRows turns the table in either folder into Row values, and
 * Compare pairs the two lists by `match` and fills one TableChanges. Only ReadRows opens tables:
 * SummaryLines, Text and CodesChangeOwner work from the lists already gathered, so they can be
 * called in any order once the comparison has returned.
 */
#include "import/table_changes.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "dbase/dbase.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "containers/text_keyed_list.h"
#include "text/text_encoding.h"
#include "run/report_text.h"
#include "import/step_support.h"

namespace tha {

namespace fs = std::filesystem;

namespace {

// A table compared, and the fields that say what its rows are.
struct ComparedTable {
  // The address matters as well as the contents: ReadRows compares it with &kAsignomt and
  // &kDiashorast to pick the tables with rules of their own.
  const tables::WorkingTable* table;
  std::string_view code;
  std::string_view key;
  std::string_view name;
};

// ASIGNOMT keeps no key of the platform for a subject: a subject row is its name, an activity row
// its CODTAREA. The time slots repeat for every weekday with the same slot number: the first row
// of a slot stands for all.
constexpr ComparedTable kCompared[] = {
    {&tables::kAsignomt, "COD", "CODTAREA", "NOMBRE"},
    {&tables::kProft, "ABREV", "X_EMPLEADO", "NOMBRE"},
    {&tables::kAulat, "ABREV", "DEPCENTRO", "NOMBRE"},
    {&tables::kCursost, "ABREV", "CLAVE", "ESTUD"},
    {&tables::kGrupost, "ABREV", "CLAVE", "DESCRIP"},
    {&tables::kDiashorast, "HORA", "CODDIHO", "TEXTOHOR"},
};

struct Row {
  ComparedRow shown;
  // Kept apart from shown.key because in ASIGNOMT it carries a letter for the kind of row: a
  // subject named "12" becomes "M12" and an activity with CODTAREA "12" becomes "A12", so the two
  // never pair.
  std::string match;  // what pairs it with its row in the other set
};

std::vector<Row> ReadRows(const fs::path& directory, const ComparedTable& compared) {
  std::vector<Row> rows;
  const std::optional<fs::path> file =
      files::FindFileIgnoringCase(directory, std::string(compared.table->file));
  // A table missing on one side counts as empty, so Compare reports every row of the other side as
  // added or removed.
  if (!file) return rows;
  dbase::Table table(directory, files::PathText(file->filename()), {}, files::Flush::kNow,
                     dbase::FileName::kExact);
  table.Open(dbase::OpenMode::kShared);
  const bool asignomt = compared.table == &tables::kAsignomt;
  const bool slots = compared.table == &tables::kDiashorast;
  // The fields by position where the table has them; a missing field fails where it is read, as
  // it would by its name.
  const auto position = [&](std::string_view name) -> std::optional<std::size_t> {
    if (!table.HasField(name)) return std::nullopt;
    return table.FieldIndex(name);
  };
  const std::optional<std::size_t> code_field = position(compared.code);
  const std::optional<std::size_t> name_field = position(compared.name);
  const std::optional<std::size_t> key_field = position(compared.key);
  const std::optional<std::size_t> estarea_field = position("ESTAREA");
  std::unordered_set<std::string> seen;
  rows.reserve(table.RecordCount());
  for (const dbase::Row& read : table.Rows()) {
    // The fallback by name is reached only inside the row loop, so a table without rows passes
    // even when it lacks one of these fields. The text is copied into a string, which lets the
    // rows outlive the table closed below.
    const auto text = [&](std::string_view name, std::optional<std::size_t> field) {
      return field ? std::string(read.Text(*field)) : table.AsText(name);
    };
    Row row;
    row.shown.code = text(compared.code, code_field);
    row.shown.name = text(compared.name, name_field);
    if (asignomt &&
        !(estarea_field ? read.Logical(*estarea_field) : table.AsLogical("ESTAREA"))) {
      row.shown.key = row.shown.name;
      row.match = "M" + row.shown.key;
    } else {
      row.shown.key = text(compared.key, key_field);
      row.match = (asignomt ? "A" : "") + row.shown.key;
    }
    // Only the slot table drops repeats; elsewhere rows with an equal `match` all stay, and
    // Compare pairs them in order. Without this, one changed slot would be reported once for each
    // weekday that repeats it.
    if (slots && !seen.insert(row.match).second) continue;
    rows.push_back(std::move(row));
  }
  table.Close();
  return rows;
}

// Works in two independent passes, first by `match` and then by code, so one row can appear in
// both. If two teachers swap codes 1 and 2, the first pass gives two recoded entries and the
// second gives two reowned ones.
TableChanges Compare(std::string_view table, const std::vector<Row>& before,
                     const std::vector<Row>& after) {
  TableChanges changes;
  changes.table = std::string(table);
  // Ends a chain; no index into `before` can reach this value.
  constexpr std::size_t kNone = SIZE_MAX;

  // A key that occurs more than once pairs its rows in order: each key's unpaired rows of
  // `before` are a chain from the first of them.
  TextKeyedList<std::size_t, HashText> first_unpaired;
  first_unpaired.Reserve(before.size());
  std::vector<std::size_t> next(before.size(), kNone);
  // Going backwards puts each earlier row in front of the later ones. If rows 0, 2 and 5 share a
  // key, the head becomes 5, then 2 with next[2] = 5, then 0 with next[0] = 2, so the chain reads
  // 0, 2, 5.
  for (std::size_t i = before.size(); i-- > 0;) {
    const auto [first, added] = first_unpaired.TryEmplace(before[i].match, i);
    if (!added) {
      next[i] = *first;
      *first = i;
    }
  }
  std::vector<bool> paired(before.size(), false);
  for (const Row& row : after) {
    std::size_t* first = first_unpaired.Find(row.match);
    // A null pointer means the key was not there before; kNone means its old rows are used up.
    // With two old rows of one key and three new ones, the third new row counts as added.
    if (first == nullptr || *first == kNone) {
      changes.added.push_back(row.shown);
      continue;
    }
    // The old row is fetched and marked while *first still names it; advancing the head any sooner
    // would mark the next row of the chain instead.
    const Row& old = before[*first];
    paired[*first] = true;
    *first = next[*first];
    // A row whose code and name both changed is listed as recoded only. A subject of ASIGNOMT is
    // matched by its name, so it cannot reach the renamed branch: a new name shows as one row
    // removed and one added.
    if (old.shown.code != row.shown.code) {
      changes.recoded.emplace_back(old.shown, row.shown);
    } else if (old.shown.name != row.shown.name) {
      changes.renamed.emplace_back(old.shown, row.shown);
    }
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!paired[i]) changes.removed.push_back(before[i].shown);
  }

  // The first row of each code, as a lookup by code finds it.
  TextKeyedList<const Row*, HashText> owner_before;
  owner_before.Reserve(before.size());
  // TryEmplace leaves an existing entry alone, so the first row keeps the code. The pointers refer
  // into `before`, which must not change while they are in use.
  for (const Row& row : before) owner_before.TryEmplace(row.shown.code, &row);
  TextKeyedList<bool, HashText> reported;
  reported.Reserve(after.size());
  for (const Row& row : after) {
    // Blank codes identify no row, and a code repeated in `after` is judged by its first row
    // alone, as on the old side.
    if (IsBlank(row.shown.code) || !reported.TryEmplace(row.shown.code, true).second) continue;
    const Row* const* old = owner_before.Find(row.shown.code);
    // A code that nobody had before has no former owner, so it is not listed here.
    if (old != nullptr && (*old)->match != row.match) {
      changes.reowned.emplace_back((*old)->shown, row.shown);
    }
  }
  return changes;
}

}  // namespace

std::string TableChanges::CountsLine() const {
  std::vector<std::string> parts;
  if (!added.empty()) parts.push_back(CountText(added.size(), "nuevo", "nuevos"));
  if (!removed.empty()) parts.push_back(CountText(removed.size(), "quitado", "quitados"));
  if (!renamed.empty()) parts.push_back(CountText(renamed.size(), "renombrado", "renombrados"));
  if (!recoded.empty()) {
    parts.push_back(CountText(recoded.size(), "cambia de código", "cambian de código"));
  }
  if (!reowned.empty()) {
    parts.push_back(CountText(reowned.size(), "código cambia de dueño", "códigos cambian de dueño"));
  }
  std::string line = table + ":";
  // The first part follows the colon after a space and the rest after commas. With no parts the
  // line would be a bare "PROFT:", which SummaryLines avoids by testing Empty first.
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : ", ") + parts[i];
  return line;
}

// Changes of owner come first, then new codes, new names, additions and removals. A row in two
// lists gets a line for each, so the number of lines can exceed the number of rows touched.
std::vector<std::string> TableChanges::DetailLines() const {
  std::vector<std::string> lines;
  const auto row = [](const ComparedRow& r) {
    return Quoted(r.key) + " (código " + Quoted(r.code) + ", " + Quoted(r.name) + ")";
  };
  for (const auto& [was, is] : reowned) {
    lines.push_back(table + ": el código " + Quoted(is.code) + " era de " + Quoted(was.key) + " (" +
                    Quoted(was.name) + ") y ahora es de " + Quoted(is.key) + " (" + Quoted(is.name) + ")");
  }
  for (const auto& [was, is] : recoded) {
    lines.push_back(table + ": " + Quoted(is.key) + " (" + Quoted(is.name) + ") cambia del código " +
                    Quoted(was.code) + " al " + Quoted(is.code));
  }
  for (const auto& [was, is] : renamed) {
    lines.push_back(table + ": " + Quoted(is.key) + " (código " + Quoted(is.code) + ") se llamaba " +
                    Quoted(was.name) + " y ahora " + Quoted(is.name));
  }
  for (const ComparedRow& r : added) lines.push_back(table + ": nuevo " + row(r));
  for (const ComparedRow& r : removed) lines.push_back(table + ": quitado " + row(r));
  return lines;
}

// Also false when nothing was compared, because `tables` is empty for both other outcomes.
bool TableSetChanges::CodesChangeOwner() const {
  for (const TableChanges& table : tables) {
    if (!table.reowned.empty()) return true;
  }
  return false;
}

std::vector<std::string> TableSetChanges::SummaryLines() const {
  switch (outcome) {
    case Outcome::kNothingBefore:
      return {"Cambios: no había tablas anteriores con las que comparar."};
    case Outcome::kUnreadable:
      return {"Cambios: no se han podido comparar con las tablas anteriores: " + error};
    case Outcome::kCompared:
      break;
  }
  std::vector<std::string> lines;
  for (const TableChanges& table : tables) {
    if (!table.Empty()) lines.push_back("  " + table.CountsLine());
  }
  if (lines.empty()) return {"Cambios: ninguno en las claves, los códigos ni los nombres."};
  // The heading goes in last so that an empty `lines` can still mean that no table changed.
  lines.insert(lines.begin(), "Cambios respecto a las tablas anteriores:");
  return lines;
}

std::string TableSetChanges::Text() const {
  std::string text;
  for (const TableChanges& table : tables) {
    for (const std::string& line : table.DetailLines()) text += "    - " + line + "\n";
  }
  return text.empty() ? text : "Cambios, uno por línea:\n" + text;
}

TableSetChanges CompareTableSets(const fs::path& before, const fs::path& after) {
  TableSetChanges result;
  // A first import has nothing to compare with, and need not read what it wrote.
  const bool anything_before = std::any_of(
      std::begin(kCompared), std::end(kCompared), [&](const ComparedTable& compared) {
        return files::FindFileIgnoringCase(before, std::string(compared.table->file))
            .has_value();
      });
  if (!anything_before) return result;
  try {
    for (const ComparedTable& compared : kCompared) {
      result.tables.push_back(
          Compare(compared.table->name, ReadRows(before, compared), ReadRows(after, compared)));
    }
  } catch (const std::exception& error) {
    result.outcome = TableSetChanges::Outcome::kUnreadable;
    result.error = error.what();
    // A failure in either folder discards the tables already compared, so that Text and
    // CodesChangeOwner do not report on part of the set.
    result.tables.clear();
    return result;
  }
  result.outcome = TableSetChanges::Outcome::kCompared;
  return result;
}

}  // namespace tha
