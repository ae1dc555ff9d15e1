/*
 * Holds what the import steps share: creating and opening their tables in the run's tables
 * directory, reading sections, and wording warnings. Sections, subject names and course names are
 * each worked out on first use and kept in the ImportContext, so later steps get the same data
 * without reading again. Subject and course names are both built on SectionFields, which drops
 * repeated records through ReadSectionOnce. The warning helpers pass their lines to the context's
 * WarnIfNew. A table has to be created before a step opens it.
 */
#include "import/step_support.h"

#include <stdexcept>

#include "containers/hashed_places.h"
#include "text/text_encoding.h"
#include "import/repeated_records.h"
#include "import/unique_abbreviation.h"

namespace tha {

// The index file goes along with the table, so no index over the old rows is left beside the new,
// empty table.
void CreateFreshTable(const ImportContext& context, const tables::WorkingTable& table,
                      const std::vector<dbase::IndexSpec>& indexes) {
  const std::string base(table.name);
  dbase::DeleteIfExists(context.tables_directory / (base + ".DBF"));
  dbase::DeleteIfExists(context.tables_directory / (base + ".MDX"));
  CreateStagedTable(context, table, indexes);
}

void CreateStagedTable(const ImportContext& context, const tables::WorkingTable& table,
                       const std::vector<dbase::IndexSpec>& indexes) {
  dbase::CreateTable(context.tables_directory, table.name, table.Fields(), indexes,
                     dbase::Level::kDbase3, files::Flush::kLater, dbase::FileName::kExact);
}

// The table comes back already open and belongs to the caller, which appends, posts and closes it.
dbase::Table OpenStagedTable(const ImportContext& context, const tables::WorkingTable& table) {
  dbase::Table opened(context.tables_directory, std::string(table.file), {}, files::Flush::kLater,
                      dbase::FileName::kExact);
  opened.Open(dbase::OpenMode::kShared);
  return opened;
}

dbase::Table OpenStagedComponent(const ImportContext& context, const tables::WorkingTable& table,
                                 dbase::OpenMode mode) {
  dbase::Table opened(context.tables_directory, std::string(table.file),
                      std::string(table.component), files::Flush::kLater,
                      dbase::FileName::kExact);
  opened.Open(mode);
  return opened;
}

// The cache is keyed by the section's address, not its name. Pass the constants of tha::sections,
// which have one address in the whole program; a copy of a Section would be read again under an
// entry of its own.
const std::vector<NodeList>& SectionFields(ImportContext& context, const Section& section) {
  const auto read = context.section_fields.find(&section);
  if (read != context.section_fields.end()) return read->second;
  // The right side of an assignment is evaluated first since C++17, so a read that throws leaves
  // no empty entry that a later call would take for the section's records.
  return context.section_fields[&section] = ReadSectionOnce(context.document, section);
}

// Fills two lists together: the distinct names, and for each MATERIAS record the place of its name
// among them. Records named Música, Lengua and MÚSICA give the names Música and Lengua and the
// places 0, 1, 0; the first spelling is the one kept.
const SubjectNames& DistinctSubjectNames(ImportContext& context) {
  if (context.subject_names) return *context.subject_names;
  SubjectNames& subject_names = context.subject_names.emplace();
  TextList& names = subject_names.names;
  const std::vector<NodeList>& records = SectionFields(context, sections::kMaterias);
  // An index in place of a search of the list: a name is there exactly when an earlier name
  // equals this one without regard to letter case.
  HashedPlaces place;
  place.Reserve(records.size());
  names.Reserve(records.size(), 0);  // the text grows as the names come
  subject_names.of_record.reserve(records.size());
  std::string scratch;
  for (const NodeList& fields : records) {
    const std::string_view name = FieldTextView(fields, sections::materia::kNombre, scratch);
    // names.Size() is the place a new name will take, which is why Add must follow at once when
    // `added` is true. The hash has to ignore case just as the comparison does, or two spellings
    // of a name would not meet.
    const auto [found, added] =
        place.FindOrAdd(HashIgnoringCase{}(name), names.Size(),
                        [&](std::size_t k) { return EqualIgnoringCase(names[k], name); });
    if (added) names.Add(name);
    subject_names.of_record.push_back(found);
  }
  return subject_names;
}

// The name must match exactly. A field that is not in the list is a mistake in the calling code,
// so it throws instead of returning a width of 0.
std::size_t FieldWidth(const std::vector<dbase::FieldSpec>& fields, std::string_view name) {
  for (const dbase::FieldSpec& field : fields) {
    if (field.name == name) return static_cast<std::size_t>(field.width);
  }
  throw std::logic_error("no field " + std::string(name));
}

// `what` is copied unchanged and must already be UTF-8; only the value is taken as Windows-1252.
std::string Described(std::string_view what, std::string_view cp1252) {
  std::string text;
  // Most letters beyond ASCII take two bytes in UTF-8; a few (the euro sign) take three, and the
  // string then grows once.
  text.reserve(what.size() + 2 * cp1252.size() + 2);
  text += what;
  AppendQuoted(text, cp1252);
  return text;
}

std::string CourseNamed(std::string_view name_cp1252, std::string_view key_cp1252) {
  if (name_cp1252.empty()) return Quoted(key_cp1252);
  return Cp1252ToUtf8(name_cp1252) + " (" + Cp1252ToUtf8(key_cp1252) + ")";
}

std::string CourseNamed(ImportContext& context, std::string_view key_cp1252) {
  if (!context.course_names) {
    auto& names = context.course_names.emplace();
    for (const NodeList& fields : SectionFields(context, sections::kCursos)) {
      // try_emplace keeps the name already stored, so the first record wins when several course
      // records share a key.
      names.try_emplace(FieldText(fields, sections::curso::kClave),
                        FieldText(fields, sections::curso::kNombre));
    }
  }
  const auto found = context.course_names->find(key_cp1252);
  // A key with no course record is treated like a course without a name, so the result is the
  // quoted key alone, such as '300101'.
  return CourseNamed(found == context.course_names->end() ? std::string_view() : found->second,
                     key_cp1252);
}

void WarnOnce(ImportContext& context, WarningKind kind, std::string utf8_line,
              std::string example) {
  // The example is moved out of the parameter, so this function object is good for one call only.
  context.WarnIfNew(kind, std::move(utf8_line), [&] { return std::move(example); });
}

void WarnIfCut(ImportContext& context, const tables::WorkingTable& table, std::string_view field,
               std::string_view value) {
  // Windows-1252 uses one byte per character, so size() compares directly with the field's width.
  // With a width of 6, "123456" passes silently and "1234567" is reported as stored '123456'.
  const std::size_t width = FieldWidth(table.Fields(), field);
  if (value.size() <= width) return;
  const std::string where = std::string(table.name) + "." + std::string(field);
  WarnOnce(context, WarningKind::kTextsCut,
           where + ": la clave " + Quoted(value) + " tiene más de " + std::to_string(width) +
               " caracteres y se guarda como " + Quoted(value.substr(0, width)) + ".",
           where + " " + Quoted(value));
}

void WarnIfCodeChanged(ImportContext& context, const tables::WorkingTable& table,
                       std::string_view field,
                       const std::function<std::string()>& what, std::string_view code,
                       std::string_view stored) {
  // Compares the codes as they would be stored, so a difference the field does not keep gives no
  // warning. The width is StoredCodes::kWidth, not one looked up in the table, so `field` must be
  // a code field of that width.
  if (AsStoredIn(code, StoredCodes::kWidth) == AsStoredIn(stored, StoredCodes::kWidth)) return;
  // Many codes change in a school whose names share their first letters: each line is built in
  // place, and the short example only when the line is new.
  constexpr std::string_view kReceives = " recibe el código ";
  constexpr std::string_view kInsteadOf = " en lugar de ";
  constexpr std::string_view kStoredIn = ", que guardado en ";
  constexpr std::string_view kWouldRepeat = " caracteres repetiría otro código de la tabla.";
  // Asked for once, after the early return, and used in both the line and the example.
  const std::string row = what();
  const std::string width = std::to_string(StoredCodes::kWidth);
  std::string line;
  // Sized for the line, a code's Windows-1252 letters at three bytes of UTF-8 at most: thousands
  // of these lines stay in the report. The 7 are ".", ": " and the codes' four apostrophes.
  line.reserve(table.name.size() + field.size() + row.size() + kReceives.size() +
               kInsteadOf.size() + kStoredIn.size() + width.size() + kWouldRepeat.size() +
               3 * (stored.size() + code.size()) + 7);
  line.append(table.name).append(".").append(field).append(": ").append(row);
  line.append(kReceives);
  AppendQuoted(line, stored);
  line.append(kInsteadOf);
  AppendQuoted(line, code);
  line.append(kStoredIn).append(width);
  line.append(kWouldRepeat);
  // The example is built from `row` and `stored`, not from `line`, which has been handed over by
  // then. The 12 in its reserve is ": " (2), " recibe " (8) and two apostrophes.
  context.WarnIfNew(WarningKind::kCodesChanged, std::move(line), [&] {
    std::string example;
    example.reserve(table.name.size() + row.size() + 2 * stored.size() + 12);
    example.append(table.name).append(": ").append(row).append(" recibe ");
    AppendQuoted(example, stored);
    return example;
  });
}

}  // namespace tha
