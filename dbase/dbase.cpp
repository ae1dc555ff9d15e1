// The table layer: creating tables, and a table object that walks, filters, orders and appends
// rows. The file is read once when the table opens; fields are decoded when asked for.
#include "dbase/dbase.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "dbase/dbase_format.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase {

namespace fs = std::filesystem;
using detail::Field;
using detail::Header;

namespace {

std::string Quoted(const fs::path& file) { return "'" + files::PathText(file) + "'"; }

std::string_view TrimBlanksRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

[[noreturn]] void ThrowNotWhole(std::string_view text) {
  throw ConversionError("'" + Cp1252ToUtf8(text) + "' no es un valor entero válido");
}

}  // namespace

std::string ValueText(const Value& value) {
  switch (value.kind) {
    case Value::Kind::kNull:
      return {};
    case Value::Kind::kInteger:
      return std::to_string(value.integer);
    case Value::Kind::kNumber:
      return detail::NumberText(value.number);
    case Value::Kind::kLogical:
      return value.logical ? "T" : "F";
    default:
      return value.text;
  }
}

namespace {

// The filter expression `FIELD= 'text'`: the field and the text, apostrophes undoubled.
struct FilterCondition {
  std::string field;
  std::string text;
};

std::optional<FilterCondition> ParseFilter(std::string_view expression) {
  auto skip_blanks = [&] {
    while (!expression.empty() && expression.front() == ' ') expression.remove_prefix(1);
  };
  skip_blanks();
  const std::size_t equals = expression.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  FilterCondition condition;
  condition.field = std::string(TrimBlanksRight(expression.substr(0, equals)));
  if (condition.field.empty()) return std::nullopt;
  expression.remove_prefix(equals + 1);
  skip_blanks();
  if (expression.empty() || (expression.front() != '\'' && expression.front() != '"')) {
    return std::nullopt;
  }
  const char quote = expression.front();
  expression.remove_prefix(1);
  for (;;) {
    if (expression.empty()) return std::nullopt;
    const char c = expression.front();
    expression.remove_prefix(1);
    if (c != quote) {
      condition.text += c;
      continue;
    }
    if (!expression.empty() && expression.front() == quote) {
      condition.text += quote;
      expression.remove_prefix(1);
      continue;
    }
    break;
  }
  skip_blanks();
  if (!expression.empty()) return std::nullopt;
  // A stored text never keeps trailing blanks, so neither may the text it is compared with.
  condition.text = std::string(TrimBlanksRight(condition.text));
  return condition;
}

}  // namespace

// ---- Free functions ----

std::int32_t ParseWholeNumber(std::string_view text) {
  if (auto value = detail::WholeNumberInText(text)) return *value;
  ThrowNotWhole(text);
}

std::string FilterExpression(std::string_view field, std::string_view text) {
  std::string expression(field);
  expression += "= '";
  for (char c : text) {
    if (c == '\'') expression += '\'';
    expression += c;
  }
  expression += '\'';
  return expression;
}

void DeleteIfExists(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

namespace {

std::string BaseName(std::string_view table_name) {
  std::string name = UpperAscii(table_name);
  if (name.size() > 4 && name.ends_with(".DBF")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

void CreateTable(const fs::path& directory, std::string_view table_name,
                 const std::vector<FieldSpec>& fields, const std::vector<IndexSpec>& indexes,
                 Level level, files::Flush flush) {
  const std::string base = BaseName(table_name);
  const fs::path target = directory / (base + ".DBF");
  auto fail = [&](const std::string& reason) -> TableError {
    return TableError("No se puede crear la tabla " + Quoted(target) + ": " + reason);
  };
  std::string bytes;
  try {
    bytes = detail::BuildHeader(fields, level);
  } catch (const std::invalid_argument& error) {
    throw fail(error.what());
  }
  for (const IndexSpec& index : indexes) {
    const bool known = std::any_of(fields.begin(), fields.end(), [&](const FieldSpec& field) {
      return EqualIgnoringAsciiCase(field.name, index.field);
    });
    if (index.name.empty() || !known) {
      throw fail("el índice '" + Cp1252ToUtf8(index.name) + "' usa el campo '" +
                 Cp1252ToUtf8(index.field) + "', que la tabla no tiene");
    }
  }
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw fail("no existe el directorio " + Quoted(directory));
  }
  bytes += detail::kEndOfFile;
  // Another program holding the old table keeps it: replacing it under that program would lose
  // what it writes.
  const std::vector<fs::path> old_tables = files::SpellingsOf(directory, base + ".DBF");
  for (const fs::path& old : old_tables) {
    try {
      files::LockedFile probe = files::LockedFile::Open(old, files::LockMode::kExclusive);
    } catch (const files::FileError& failure) {
      if (failure.kind() == files::FileError::Kind::kInUse) throw fail("está en uso");
    }
  }
  try {
    files::WriteFileAtomically(target, bytes, flush);
  } catch (const files::FileError& failure) {
    throw fail(failure.what());
  }
  // One table per name whatever the case, and no production index left from the old table.
  for (const fs::path& old : old_tables) {
    if (old.filename() != target.filename()) DeleteIfExists(old);
  }
  for (const fs::path& index_file : files::SpellingsOf(directory, base + ".MDX")) {
    DeleteIfExists(index_file);
  }
}

// ---- Table ----

struct Table::Impl {
  fs::path directory;
  std::string file_name;
  std::string component;
  files::Flush flush = files::Flush::kNow;

  // While open:
  fs::path path;
  files::LockedFile file;
  std::string image;  // the whole file as it was read
  Header header;
  std::vector<FieldInfo> infos;
  const detail::TextMap* text_map = nullptr;
  // Rows posted since opening, written at Close. Kept in blocks of whole rows, so that a table
  // of many rows is never moved as it grows.
  std::vector<std::string> appended;
  std::size_t appended_count = 0;
  std::size_t rows_per_block = 1;
  std::vector<std::uint32_t> order;  // the walk: live record numbers, in record or index order
  std::optional<std::size_t> current;  // a position in `order`
  bool eof = true;
  std::string edit;  // the row between Append and Post
  bool editing = false;
  std::string blank_record;  // what the fields read when there is no current row
  std::string new_record;    // what Append starts a row with

  // Kept while closed, as a component keeps its properties:
  std::string index_field;
  std::optional<FilterCondition> filter;
  bool filtered = false;
  std::size_t filter_field = 0;

  bool IsOpen() const { return file.IsOpen(); }
  std::string Name() const { return Quoted(path.empty() ? directory / file_name : path); }

  void RequireOpen() const {
    if (!IsOpen()) throw TableError("La tabla " + Name() + " no está abierta");
  }

  void RequireField(std::size_t index) const {
    RequireOpen();
    if (index >= header.fields.size()) {
      throw TableError("La tabla " + Name() + " no tiene el campo número " +
                       std::to_string(index));
    }
  }

  std::size_t FieldIndex(std::string_view name) const {
    RequireOpen();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
      if (EqualIgnoringAsciiCase(header.fields[i].info.name, name)) return i;
    }
    std::string message = "No se encuentra el campo '" + Cp1252ToUtf8(name) + "'";
    if (!component.empty()) message = component + ": " + message;
    throw TableError(message);
  }

  std::uint32_t RecordTotal() const {
    return header.record_count + static_cast<std::uint32_t>(appended_count);
  }

  std::string_view Record(std::uint32_t number) const {
    const std::size_t length = header.record_length;
    if (number < header.record_count) {
      return std::string_view(image).substr(header.header_length + number * length, length);
    }
    const std::size_t row = number - header.record_count;
    return std::string_view(appended[row / rows_per_block])
        .substr((row % rows_per_block) * length, length);
  }

  std::string_view CurrentRecord() const {
    if (editing) return edit;
    if (!current) return blank_record;
    return Record(order[*current]);
  }

  // An error about reading a field, as the walk's callers see it: the component's name first.
  [[noreturn]] void ThrowReadError(const std::string& message) const {
    throw TableError(component.empty() ? message : component + ": " + message);
  }

  Value Decode(std::string_view record, std::size_t index) const {
    const Field& field = header.fields[index];
    if (field.codec->decode == nullptr) {
      ThrowReadError("La tabla " + Name() + " tiene el campo '" +
                     Cp1252ToUtf8(field.info.name) + "' de un tipo que no se lee ('" +
                     Cp1252ToUtf8(std::string(1, field.info.type)) + "')");
    }
    if (field.null_bit >= 0) {
      const auto flags = static_cast<unsigned char>(
          record[header.null_flags_offset + static_cast<std::size_t>(field.null_bit / 8)]);
      if (flags & (1u << (field.null_bit % 8))) return {};
    }
    return field.codec->decode(
        record.substr(field.offset, static_cast<std::size_t>(field.info.length)), text_map);
  }

  Value Current(std::size_t index) const { return Decode(CurrentRecord(), index); }

  // The filter's test, on the raw bytes where the field is plain text.
  bool Visible(std::uint32_t number) const {
    if (!filtered || !filter) return true;
    const std::string_view record = Record(number);
    const Field& field = header.fields[filter_field];
    if (field.info.type == 'C' && text_map == nullptr && field.null_bit < 0) {
      return detail::StoredText(Raw(record, field)) == filter->text;
    }
    return ValueText(Decode(record, filter_field)) == filter->text;
  }

  static bool IsNumeric(const Field& field) {
    return (field.codec->type == 'N' || field.codec->type == 'F') && field.null_bit < 0;
  }

  static std::string_view Raw(std::string_view record, const Field& field) {
    return record.substr(field.offset, static_cast<std::size_t>(field.info.length));
  }

  // A field's text: straight from the row where the field is plain text or a plain whole
  // number, as most fields read in a loop are; otherwise through its codec.
  std::string TextOf(std::string_view record, std::size_t index) const {
    const Field& field = header.fields[index];
    if (field.codec->type == 'C' && field.null_bit < 0) {
      std::string text;
      detail::AppendAsCp1252(text, detail::StoredText(Raw(record, field)), text_map);
      return text;
    }
    if (IsNumeric(field)) {
      if (auto whole = detail::PlainWholeNumber(Raw(record, field))) return std::to_string(*whole);
    }
    Value value = Decode(record, index);
    if (value.kind == Value::Kind::kText) return std::move(value.text);
    return ValueText(value);
  }

  std::optional<std::size_t> NextVisible(std::size_t from) const {
    for (std::size_t i = from; i < order.size(); ++i) {
      if (Visible(order[i])) return i;
    }
    return std::nullopt;
  }

  void First() {
    current = NextVisible(0);
    eof = !current;
  }

  void Next() {
    if (eof || !current) {
      eof = true;
      return;
    }
    if (auto next = NextVisible(*current + 1)) {
      current = next;
    } else {
      eof = true;  // the last row stays the current one
    }
  }

  // The sort key of a record under the index field: numbers by value, the rest by text; blank
  // before everything.
  struct Key {
    int rank = 0;  // 0 blank, 1 number, 2 text
    double number = 0;
    std::string text;
    bool operator<(const Key& other) const {
      if (rank != other.rank) return rank < other.rank;
      if (rank == 1) return number < other.number;
      return text < other.text;
    }
  };

  Key KeyOf(std::uint32_t number, std::size_t index) const {
    return KeyOfRecord(Record(number), index);
  }

  Key KeyOfRecord(std::string_view record, std::size_t index) const {
    const Value value = Decode(record, index);
    Key key;
    switch (value.kind) {
      case Value::Kind::kNull:
        break;
      case Value::Kind::kInteger:
        key.rank = 1;
        key.number = static_cast<double>(value.integer);
        break;
      case Value::Kind::kNumber:
        key.rank = 1;
        key.number = value.number;
        break;
      default:
        key.rank = 2;
        key.text = ValueText(value);
        break;
    }
    return key;
  }

  void BuildOrder() {
    order.clear();
    const std::uint32_t total = RecordTotal();
    order.reserve(total);
    for (std::uint32_t number = 0; number < total; ++number) {
      if (Record(number)[0] != '*') order.push_back(number);
    }
    if (index_field.empty()) return;
    const std::size_t index = FieldIndex(index_field);
    std::vector<std::pair<Key, std::uint32_t>> keyed;
    keyed.reserve(order.size());
    for (std::uint32_t number : order) keyed.emplace_back(KeyOf(number, index), number);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  }

  void ResolveFilter() {
    if (filter && filtered) filter_field = FieldIndex(filter->field);
  }

  // The 1-based record number of the row the fields read from; 0 when there is none.
  std::size_t RowNumber() const {
    if (editing) return RecordTotal() + std::size_t{1};
    return current ? order[*current] + std::size_t{1} : 0;
  }

  // A field of a record read as a whole number of 32 bits: nothing when blank. Any other value
  // that is not one is a damaged table, not a number to guess.
  std::optional<std::int32_t> WholeValue(std::string_view record, std::size_t index,
                                         std::size_t row) const {
    const Field& field = header.fields[index];
    if (IsNumeric(field)) {
      if (auto whole = detail::PlainWholeNumber(Raw(record, field))) return *whole;
    }
    const Value value = Decode(record, index);
    switch (value.kind) {
      case Value::Kind::kNull:
        return std::nullopt;
      case Value::Kind::kInteger:
        if (value.integer >= INT32_MIN && value.integer <= INT32_MAX) {
          return static_cast<std::int32_t>(value.integer);
        }
        break;
      case Value::Kind::kNumber:
        if (value.number == std::floor(value.number) && value.number >= INT32_MIN &&
            value.number <= INT32_MAX) {
          return static_cast<std::int32_t>(value.number);
        }
        break;
      case Value::Kind::kText:
        if (IsBlank(value.text)) return std::nullopt;
        if (auto whole = detail::WholeNumberInText(value.text)) return *whole;
        break;
      default:
        break;
    }
    // The text as stored where the field holds text; the value otherwise.
    const bool textual = field.codec->type == 'C' || field.codec->type == 'N' ||
                         field.codec->type == 'F';
    std::string shown;
    if (textual && field.null_bit < 0) {
      detail::AppendAsCp1252(shown, TrimControl(Raw(record, field)), text_map);
    } else {
      shown = ValueText(value);
    }
    const std::string where = row > 0 ? " de la fila " + std::to_string(row) : std::string();
    ThrowReadError("La tabla " + Name() + " está dañada: el campo '" +
                   Cp1252ToUtf8(field.info.name) + "'" + where + " tiene '" +
                   Cp1252ToUtf8(shown) + "', que no es un número entero");
  }

  // A pending new row is stored before the walk moves, as posting on scrolling does.
  void PostPending() {
    if (editing) Post();
  }

  void Post() {
    if (!editing) throw TableError("La tabla " + Name() + " no está en modo de inserción");
    // The row's key first: a field that cannot be read leaves the table as it was.
    std::optional<std::pair<std::size_t, Key>> keyed;
    if (!index_field.empty()) {
      const std::size_t index = FieldIndex(index_field);
      keyed.emplace(index, KeyOfRecord(edit, index));
    }
    if (appended_count % rows_per_block == 0) {
      appended.emplace_back().reserve(rows_per_block * header.record_length);
    }
    appended.back() += edit;
    ++appended_count;
    editing = false;
    const std::uint32_t number = RecordTotal() - 1;
    auto position = order.end();
    if (keyed) {
      const std::size_t index = keyed->first;
      position = std::upper_bound(order.begin(), order.end(), keyed->second,
                                  [&](const Key& k, std::uint32_t other) {
                                    return k < KeyOf(other, index);
                                  });
    }
    const auto inserted = order.insert(position, number);
    current = static_cast<std::size_t>(inserted - order.begin());
    eof = false;
  }

  std::span<char> EditSlot(std::size_t index) {
    if (!editing) throw TableError("La tabla " + Name() + " no está en modo de inserción");
    RequireField(index);
    const Field& field = header.fields[index];
    return std::span<char>(edit).subspan(field.offset, static_cast<std::size_t>(field.info.length));
  }

  [[noreturn]] void ThrowDoesNotFit(const std::string& value, std::size_t index) const {
    throw TableError("El valor " + value + " no cabe en el campo '" +
                     Cp1252ToUtf8(header.fields[index].info.name) + "' de la tabla " + Name());
  }

  [[noreturn]] void ThrowCannotWrite(std::size_t index) const {
    const FieldInfo& info = header.fields[index].info;
    throw TableError("El campo '" + Cp1252ToUtf8(info.name) + "' (tipo " +
                     std::string(1, info.type) + ") de la tabla " + Name() +
                     " no admite ese valor");
  }

  // A setter's value into the new row, through the field's codec.
  void Write(std::size_t index, const detail::NewValue& value) {
    const std::span<char> slot = EditSlot(index);
    const Field& field = header.fields[index];
    if (field.codec->encode == nullptr) ThrowCannotWrite(index);
    const detail::Encoded encoded = field.codec->encode(slot, field.info.decimals, value);
    switch (encoded.outcome) {
      case detail::Encoded::Outcome::kWritten:
        return;
      case detail::Encoded::Outcome::kDoesNotFit:
        ThrowDoesNotFit(encoded.shown, index);
      case detail::Encoded::Outcome::kNotAccepted:
        ThrowCannotWrite(index);
    }
  }

  // Writes the posted rows after the rows the file holds now, then the header's count: at every
  // moment the file is a table that others can read.
  void WriteAppended() {
    const std::string now = file.ReadAt(0, 12);
    if (now.size() < 12 || now[0] != image[0] || now.substr(8, 4) != image.substr(8, 4)) {
      throw TableError("No se pueden guardar las filas nuevas de la tabla " + Name() +
                       ": la tabla ha cambiado en el disco");
    }
    const std::uint32_t on_disk = detail::ReadLittle32(now, detail::kRecordCountOffset);
    const std::uint64_t offset =
        header.header_length + static_cast<std::uint64_t>(on_disk) * header.record_length;
    if (offset > file.Size()) {
      throw TableError("No se pueden guardar las filas nuevas de la tabla " + Name() +
                       ": la tabla está dañada en el disco");
    }
    std::uint64_t end = offset;
    for (const std::string& block : appended) {
      file.WriteAt(end, block);
      end += block.size();
    }
    file.WriteAt(end, std::string_view(&detail::kEndOfFile, 1));
    file.Truncate(end + 1);
    if (flush == files::Flush::kNow) file.Flush();
    file.WriteAt(detail::kDateOffset,
                 detail::DateAndCount(on_disk + static_cast<std::uint32_t>(appended_count)));
    if (flush == files::Flush::kNow) file.Flush();
  }

  void Release() {
    file.Close();
    image.clear();
    image.shrink_to_fit();
    appended.clear();
    appended_count = 0;
    order.clear();
    current.reset();
    eof = true;
    editing = false;
    header = Header();
    infos.clear();
    path.clear();
  }
};

Table::Table(fs::path directory, std::string file_name, std::string component,
             files::Flush flush)
    : impl_(std::make_unique<Impl>()) {
  impl_->directory = std::move(directory);
  impl_->file_name = std::move(file_name);
  impl_->component = std::move(component);
  impl_->flush = flush;
}

Table::~Table() {
  if (!impl_) return;
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers that care close explicitly.
  }
}

Table::Table(Table&&) noexcept = default;

Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    // The table replaced here still writes its posted rows.
    if (impl_) {
      try {
        Close();
      } catch (...) {
      }
    }
    impl_ = std::move(other.impl_);
  }
  return *this;
}

void Table::SetDirectory(fs::path directory) {
  if (impl_->IsOpen()) {
    throw TableError("La tabla " + impl_->Name() + " está abierta: no se puede cambiar su directorio");
  }
  impl_->directory = std::move(directory);
}

const std::string& Table::Component() const { return impl_->component; }

fs::path Table::Path() const {
  if (impl_->IsOpen()) return impl_->path;
  if (auto found = files::FindFileIgnoringCase(impl_->directory, impl_->file_name)) return *found;
  return impl_->directory / impl_->file_name;
}

void Table::Open(OpenMode mode) {
  Impl& t = *impl_;
  if (t.IsOpen()) return;
  // A bare file name ("--nivelex NIVELEX.DBF") lies in the current directory.
  const fs::path directory = t.directory.empty() ? fs::path(".") : t.directory;
  const fs::path wanted = directory / t.file_name;
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw TableError("No se puede abrir la tabla " + Quoted(wanted) + ": no existe el directorio " +
                     Quoted(directory));
  }
  const std::optional<fs::path> found = files::FindFileIgnoringCase(directory, t.file_name);
  if (!found) throw TableError("No existe la tabla " + Quoted(wanted));
  try {
    t.file = files::LockedFile::Open(*found, mode == OpenMode::kExclusive
                                                  ? files::LockMode::kExclusive
                                                  : files::LockMode::kShared);
    t.path = *found;
    t.image = t.file.ReadAll();
  } catch (const files::FileError& failure) {
    t.Release();
    switch (failure.kind()) {
      case files::FileError::Kind::kInUse:
        throw TableError("No se puede abrir la tabla " + Quoted(*found) + ": está en uso");
      case files::FileError::Kind::kNotFound:
        throw TableError("No existe la tabla " + Quoted(*found));
      default:
        throw TableError(failure.what());
    }
  }
  try {
    t.header = detail::ParseHeader(t.image);
  } catch (const detail::CorruptTable& corrupt) {
    t.Release();
    throw TableError("La tabla " + Quoted(*found) + " está dañada: " + corrupt.what());
  }
  t.text_map = detail::TextMapForCodePage(
      detail::CodePageOfDriver(t.header.language_driver, t.header.language_driver_name));
  for (const Field& field : t.header.fields) t.infos.push_back(field.info);
  t.rows_per_block = std::max<std::size_t>(1, (std::size_t{1} << 18) / t.header.record_length);
  t.new_record.assign(t.header.record_length, ' ');
  for (const Field& field : t.header.fields) {
    std::fill_n(t.new_record.begin() + static_cast<std::ptrdiff_t>(field.offset),
                field.info.length, field.codec->blank);
  }
  if (t.header.null_flags_length > 0) {
    std::fill_n(t.new_record.begin() + static_cast<std::ptrdiff_t>(t.header.null_flags_offset),
                t.header.null_flags_length, '\0');
  }
  t.blank_record.assign(t.header.record_length, ' ');
  for (const Field& field : t.header.fields) {
    std::fill_n(t.blank_record.begin() + static_cast<std::ptrdiff_t>(field.offset),
                field.info.length, field.codec->blank == 'F' ? ' ' : field.codec->blank);
  }
  try {
    t.BuildOrder();
    t.ResolveFilter();
  } catch (...) {
    t.Release();
    throw;
  }
  t.First();
}

void Table::Close() {
  Impl& t = *impl_;
  if (!t.IsOpen()) return;
  t.editing = false;  // a row never posted is dropped
  if (t.appended_count > 0) {
    try {
      t.WriteAppended();
    } catch (const files::FileError& failure) {
      t.Release();
      throw TableError(failure.what());
    } catch (...) {
      t.Release();
      throw;
    }
  }
  t.Release();
}

bool Table::IsOpen() const { return impl_->IsOpen(); }

const std::vector<FieldInfo>& Table::Fields() const {
  impl_->RequireOpen();
  return impl_->infos;
}

std::size_t Table::FieldIndex(std::string_view name) const { return impl_->FieldIndex(name); }

bool Table::HasField(std::string_view name) const {
  impl_->RequireOpen();
  for (const Field& field : impl_->header.fields) {
    if (EqualIgnoringAsciiCase(field.info.name, name)) return true;
  }
  return false;
}

std::size_t Table::RecordCount() const {
  impl_->RequireOpen();
  return impl_->order.size();
}

void Table::First() {
  impl_->RequireOpen();
  impl_->PostPending();
  impl_->First();
}

void Table::Next() {
  impl_->RequireOpen();
  impl_->PostPending();
  impl_->Next();
}

bool Table::Eof() const {
  impl_->RequireOpen();
  return impl_->eof;
}

std::size_t Table::Position() const {
  impl_->RequireOpen();
  if (!impl_->current) throw TableError("La tabla " + impl_->Name() + " no tiene fila actual");
  return *impl_->current;
}

void Table::MoveTo(std::size_t position) {
  Impl& t = *impl_;
  t.RequireOpen();
  t.PostPending();
  if (position >= t.order.size()) {
    throw TableError("La tabla " + t.Name() + " no tiene la fila " + std::to_string(position));
  }
  t.current = position;
  t.eof = false;
}

std::string Table::AsText(std::string_view field) const { return TextAt(FieldIndex(field)); }
std::int32_t Table::AsInteger(std::string_view field) const { return IntegerAt(FieldIndex(field)); }
double Table::AsFloat(std::string_view field) const { return FloatAt(FieldIndex(field)); }
bool Table::AsLogical(std::string_view field) const { return LogicalAt(FieldIndex(field)); }

Value Table::GetValue(std::size_t field_index) const {
  impl_->RequireField(field_index);
  return impl_->Current(field_index);
}

std::string Table::TextAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  return impl_->TextOf(impl_->CurrentRecord(), field_index);
}

std::string_view Table::TextAt(std::size_t field_index, std::string& scratch) const {
  impl_->RequireField(field_index);
  const std::string_view record = impl_->CurrentRecord();
  const Field& field = impl_->header.fields[field_index];
  if (field.codec->type == 'C' && field.null_bit < 0 && impl_->text_map == nullptr) {
    return detail::StoredText(Impl::Raw(record, field));
  }
  scratch = impl_->TextOf(record, field_index);
  return scratch;
}

std::int32_t Table::IntegerAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  return impl_->WholeValue(impl_->CurrentRecord(), field_index, impl_->RowNumber()).value_or(0);
}

double Table::FloatAt(std::size_t field_index) const {
  const Value value = GetValue(field_index);
  switch (value.kind) {
    case Value::Kind::kNull:
      return 0;
    case Value::Kind::kInteger:
      return static_cast<double>(value.integer);
    case Value::Kind::kNumber:
      return value.number;
    case Value::Kind::kText:
      if (IsBlank(value.text)) return 0;
      if (auto number = detail::FiniteNumberInText(value.text)) return *number;
      break;
    default:
      break;
  }
  throw ConversionError("'" + Cp1252ToUtf8(ValueText(value)) +
                        "' no es un valor de coma flotante válido");
}

bool Table::LogicalAt(std::size_t field_index) const {
  const Value value = GetValue(field_index);
  switch (value.kind) {
    case Value::Kind::kNull:
      return false;
    case Value::Kind::kLogical:
      return value.logical;
    case Value::Kind::kInteger:
      return value.integer != 0;
    case Value::Kind::kNumber:
      return value.number != 0;
    case Value::Kind::kText:
      if (auto logical = detail::LogicalInText(value.text)) return *logical;
      break;
    default:
      break;
  }
  throw ConversionError("'" + Cp1252ToUtf8(ValueText(value)) + "' no es un valor lógico válido");
}

bool Table::Locate(std::string_view field, std::int64_t value) {
  Impl& t = *impl_;
  const std::size_t index = t.FieldIndex(field);
  t.PostPending();
  for (std::size_t i = 0; i < t.order.size(); ++i) {
    if (!t.Visible(t.order[i])) continue;
    const std::optional<std::int32_t> candidate =
        t.WholeValue(t.Record(t.order[i]), index, t.order[i] + std::size_t{1});
    const bool equal = candidate && *candidate == value;
    if (equal) {
      t.current = i;
      t.eof = false;
      return true;
    }
  }
  return false;
}

void Table::SetFilter(std::string_view expression) {
  Impl& t = *impl_;
  std::optional<FilterCondition> condition = ParseFilter(expression);
  if (!condition) {
    throw TableError("Expresión de filtro no válida para la tabla " + t.Name() + ": " +
                     Cp1252ToUtf8(expression));
  }
  if (t.IsOpen() && t.filtered) {
    t.PostPending();
    const std::size_t index = t.FieldIndex(condition->field);
    t.filter = std::move(condition);
    t.filter_field = index;
    t.First();
  } else {
    t.filter = std::move(condition);
  }
}

void Table::SetFiltered(bool on) {
  Impl& t = *impl_;
  if (t.IsOpen()) {
    t.PostPending();
    if (on && t.filter) t.filter_field = t.FieldIndex(t.filter->field);
  }
  t.filtered = on;
  if (t.IsOpen()) t.First();
}

void Table::SetIndexOrder(std::string_view field) {
  Impl& t = *impl_;
  const std::string previous = t.index_field;
  t.index_field = std::string(field);
  if (!t.IsOpen()) return;
  t.PostPending();
  try {
    t.BuildOrder();
  } catch (...) {
    t.index_field = previous;
    t.BuildOrder();
    throw;
  }
  t.First();
}

void Table::Append() {
  Impl& t = *impl_;
  t.RequireOpen();
  if (!t.file.Writable()) {
    throw TableError("La tabla " + t.Name() + " es de solo lectura: no se pueden añadir filas");
  }
  t.PostPending();
  t.edit = t.new_record;
  t.editing = true;
}

void Table::SetText(std::string_view field, std::string_view value) {
  SetTextAt(impl_->FieldIndex(field), value);
}

void Table::SetTextAt(std::size_t index, std::string_view value) {
  impl_->Write(index, detail::NewValue(std::in_place_type<std::string_view>, value));
}

void Table::SetInteger(std::string_view field, std::int64_t value) {
  impl_->Write(impl_->FieldIndex(field), detail::NewValue(std::in_place_type<std::int64_t>, value));
}

void Table::SetFloat(std::string_view field, double value) {
  SetFloatAt(impl_->FieldIndex(field), value);
}

void Table::SetFloatAt(std::size_t index, double value) {
  impl_->Write(index, detail::NewValue(std::in_place_type<double>, value));
}

void Table::SetLogical(std::string_view field, bool value) {
  impl_->Write(impl_->FieldIndex(field), detail::NewValue(std::in_place_type<bool>, value));
}

void Table::Post() {
  impl_->RequireOpen();
  impl_->Post();
}

}  // namespace tha::dbase
