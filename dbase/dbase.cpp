// The table object: opening a table (the file read once, then held with a lock), its fields,
// reading a field of the current row as text, as its value or as its bytes, and closing, which writes the
// appended rows. The walk, the index order, the filter, the reads as numbers and logicals and
// appending are in dbase_walk.cpp, dbase_order.cpp, dbase_filter.cpp, dbase_coercion.cpp and
// dbase_append.cpp.
#include "dbase/dbase.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "dbase/dbase_format.h"
#include "dbase/dbase_table.h"
#include "storage/file_system.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase {

namespace fs = std::filesystem;
using detail::Field;
using detail::Header;
using files::QuotedPath;

// Holds a table's life between Open and Close. Open locks the file, reads it whole into `image`,
// parses the header and prepares the record templates, the order and the filter before it moves to
// the first row. The reads then work on the current record inside memory: Decode goes through the
// field's codec, while TextOf and TextAt take shorter ways for plain fields. Close writes the
// appended rows before Release drops the lock and all that was read. Errors of the file layer and
// of the header parser are turned into TableError on the way out.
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

// ---- Table::Impl ----

std::string Table::Impl::Name() const {
  // `path` is set only while a file is held, so messages show the file's real spelling once it is
  // found and the requested name before that and after Release.
  return QuotedPath(path.empty() ? directory / file_name : path);
}

void Table::Impl::ThrowNotOpen() const {
  throw TableError("La tabla " + Name() + " no está abierta");
}

void Table::Impl::ThrowNoField(std::size_t index) const {
  // Checked first so that a closed table is reported as such, not as one that lacks the field.
  RequireOpen();
  throw TableError("La tabla " + Name() + " no tiene el campo número " + std::to_string(index));
}

// A linear search in which the first match wins. Loops over many rows should call it once and then
// read by position.
std::size_t Table::Impl::FieldIndex(std::string_view name) const {
  RequireOpen();
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string& field = header.fields[i].info.name;
    if (field.size() == name.size() && EqualIgnoringAsciiCase(field, name)) return i;
  }
  std::string message = "No se encuentra el campo '" + Cp1252ToUtf8(name) + "'";
  if (!component.empty()) message = component + ": " + message;
  throw TableError(message);
}

void Table::Impl::ThrowReadError(const std::string& message) const {
  throw TableError(component.empty() ? message : component + ": " + message);
}

Value Table::Impl::Decode(std::string_view record, std::size_t index) const {
  const Field& field = header.fields[index];
  // A type without a decoder does not stop Open; the error comes here, when such a field is first
  // read.
  if (field.codec->decode == nullptr) {
    ThrowReadError("La tabla " + Name() + " tiene el campo '" +
                   Cp1252ToUtf8(field.info.name) + "' de un tipo que no se lee ('" +
                   Cp1252ToUtf8(std::string(1, field.info.type)) + "')");
  }
  if (field.null_bit >= 0) {
    // Each nullable field has one bit in the record's flag bytes, counted from the lowest bit of
    // the first byte. With null_bit 10 the flag is in byte 1 (10 / 8) under the mask 4 (1 << 2). A
    // set bit gives a kNull value, whatever bytes the field itself holds.
    const auto flags = static_cast<unsigned char>(
        record[header.null_flags_offset + static_cast<std::size_t>(field.null_bit / 8)]);
    if (flags & (1u << (field.null_bit % 8))) return {};
  }
  return field.codec->decode(
      record.substr(field.offset, static_cast<std::size_t>(field.info.length)), text_map);
}

// A field's text: straight from the row where the field is plain text or a plain whole
// number, as most fields read in a loop are; otherwise through its codec.
std::string Table::Impl::TextOf(std::string_view record, std::size_t index) const {
  const Field& field = header.fields[index];
  // A field with a null bit cannot take this way, since its bytes count only when the flag is
  // clear, and it is Decode that looks at the flag.
  if (field.codec->type == 'C' && field.null_bit < 0) {
    std::string text;
    detail::AppendAsCp1252(text, detail::StoredText(Raw(record, field)), text_map);
    return text;
  }
  if (IsNumeric(field)) {
    // Anything but a plain whole number gives no value here and falls through to Decode below.
    if (auto whole = detail::PlainWholeNumber(Raw(record, field))) return std::to_string(*whole);
  }
  Value value = Decode(record, index);
  if (value.kind == Value::Kind::kText) return std::move(value.text);
  return ValueText(value);
}

// Returns the object to its closed state without writing anything: appended rows still in memory
// are lost, so Close writes them first. The directory, file name, component, flush and naming
// stay, and the same object can be opened again. Views into the image end here.
void Table::Impl::Release() {
  file.Close();
  image.clear();
  // clear alone would keep the capacity, which is that of a whole table file.
  image.shrink_to_fit();
  appended.clear();
  appended_count = 0;
  order.clear();
  current.reset();
  eof = true;
  editing = false;
  header = Header();
  // Open adds to this list without clearing it, so names left here would appear twice after the
  // next opening.
  infos.clear();
  path.clear();
}

// ---- Table ----

Table::Table(fs::path directory, std::string file_name, std::string component,
             files::Flush flush, FileName naming)
    : impl_(std::make_unique<Impl>()) {
  impl_->directory = std::move(directory);
  impl_->file_name = std::move(file_name);
  impl_->component = std::move(component);
  impl_->flush = flush;
  impl_->naming = naming;
}

Table::~Table() {
  // A table that was moved from has no Impl and nothing to close.
  if (!impl_) return;
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers that care close explicitly.
  }
}

Table::Table(Table&&) noexcept = default;

Table& Table::operator=(Table&& other) noexcept {
  // Moving a table onto itself must do nothing; without this test it would be closed.
  if (this != &other) {
    // The table replaced here still writes its posted rows.
    if (impl_) {
      // The function is noexcept, so an exception that got out of Close would end the program.
      // Close releases the table even when writing fails, and the old Impl can then be replaced.
      try {
        Close();
      } catch (...) {
      }
    }
    impl_ = std::move(other.impl_);
  }
  return *this;
}

// Refused while open, since the file held and its lock belong to the old directory.
void Table::SetDirectory(fs::path directory) {
  if (impl_->IsOpen()) {
    throw TableError("La tabla " + impl_->Name() +
                     " está abierta: no se puede cambiar su directorio");
  }
  impl_->directory = std::move(directory);
}

const std::string& Table::Component() const { return impl_->component; }

fs::path Table::Path() const {
  if (impl_->IsOpen()) return impl_->path;
  // On a closed table the directory is searched at each call, so the answer can change as files
  // come and go. When nothing is found the requested name is returned, which need not exist.
  if (impl_->naming == FileName::kAnyCase) {
    if (auto found = files::FindFileIgnoringCase(impl_->directory, impl_->file_name)) {
      return *found;
    }
  }
  return impl_->directory / impl_->file_name;
}

namespace {

[[noreturn]] void ThrowOpenFailure(const fs::path& file, const files::FileError& failure) {
  switch (failure.kind()) {
    case files::FileError::Kind::kInUse:
      throw TableError("No se puede abrir la tabla " + QuotedPath(file) + ": está en uso");
    case files::FileError::Kind::kNotFound:
      throw TableError("No existe la tabla " + QuotedPath(file));
    default:
      throw TableError(failure.what());
  }
}

[[noreturn]] void ThrowDamaged(const fs::path& file, const detail::CorruptTable& corrupt) {
  throw TableError("La tabla " + QuotedPath(file) + " está dañada: " + corrupt.what());
}

}  // namespace

// Holds a shared lock during the count and keeps one block of rows in memory at a time. The two
// kinds of failure are told apart: a header that does not parse is reported as damage, and a file
// that cannot be opened or read goes through ThrowOpenFailure.
std::size_t CountRecords(const fs::path& file) {
  try {
    const files::LockedFile table = files::LockedFile::Open(file, files::LockMode::kShared);
    const std::uint64_t size = table.Size();
    Header header;
    try {
      // Only the front of the file is read, and no more than it holds; the full size is passed
      // along so that the header can still be checked against it.
      header = detail::ParseHeader(
          table.ReadAt(0, static_cast<std::size_t>(
                              std::min<std::uint64_t>(size, detail::kLongestHeader))),
          size);
    } catch (const detail::CorruptTable& corrupt) {
      ThrowDamaged(file, corrupt);
    }
    const std::size_t length = header.record_length;
    // As many whole rows as fit in 64 KiB, and at least one: with records of 100 bytes, 655 rows
    // or 65500 bytes a read.
    const std::size_t rows_per_block = std::max<std::size_t>(1, (std::size_t{1} << 16) / length);
    std::size_t live = 0;
    for (std::uint32_t first = 0; first < header.record_count;) {
      const auto rows = static_cast<std::uint32_t>(
          std::min<std::size_t>(rows_per_block, header.record_count - first));
      // The offset is computed in 64 bits, as the row number times the record length may not fit
      // in 32.
      const std::string block =
          table.ReadAt(header.header_length + std::uint64_t{first} * length, rows * length);
      // Steps over whole records only, so a block that came back short adds no partial row. The
      // first byte of a record is its deletion mark, '*' when deleted.
      for (std::size_t at = 0; at + length <= block.size(); at += length) {
        if (block[at] != '*') ++live;
      }
      first += rows;
    }
    return live;
  } catch (const files::FileError& failure) {
    ThrowOpenFailure(file, failure);
  }
}

void Table::Open(OpenMode mode) {
  Impl& t = *impl_;
  // The mode is not compared: a table open as shared stays shared even if exclusive use is asked
  // for now.
  if (t.IsOpen()) return;
  // A bare file name ("--nivelex NIVELEX.DBF") lies in the current directory.
  const fs::path directory = t.directory.empty() ? fs::path(".") : t.directory;
  const fs::path wanted = directory / t.file_name;
  std::error_code error;
  // Tested apart from the file so that the message says which of the two is missing. The overloads
  // with an error code report a failure as false instead of throwing.
  if (!fs::is_directory(directory, error)) {
    throw TableError("No se puede abrir la tabla " + QuotedPath(wanted) +
                     ": no existe el directorio " + QuotedPath(directory));
  }
  std::optional<fs::path> found;
  if (t.naming == FileName::kExact) {
    if (fs::is_regular_file(wanted, error)) found = wanted;
  } else {
    found = files::FindFileIgnoringCase(directory, t.file_name);
  }
  if (!found) throw TableError("No existe la tabla " + QuotedPath(wanted));
  try {
    // The lock is taken before reading, so the image matches the file for as long as the table is
    // open.
    t.file = files::LockedFile::Open(*found, mode == OpenMode::kExclusive
                                                  ? files::LockMode::kExclusive
                                                  : files::LockMode::kShared);
    t.path = *found;
    t.image = t.file.ReadAll();
  } catch (const files::FileError& failure) {
    // Reading can fail after the lock was obtained, so it is given back here. The message uses
    // `found` because Release clears `path`.
    t.Release();
    ThrowOpenFailure(*found, failure);
  }
  try {
    t.header = detail::ParseHeader(t.image);
  } catch (const detail::CorruptTable& corrupt) {
    t.Release();
    ThrowDamaged(*found, corrupt);
  }
  t.text_map = detail::TextMapForCodePage(
      detail::CodePageOfDriver(t.header.language_driver, t.header.language_driver_name));
  for (const Field& field : t.header.fields) t.infos.push_back(field.info);
  // Whole rows in 256 KiB, at least one: 2621 for records of 100 bytes.
  t.rows_per_block = std::max<std::size_t>(1, (std::size_t{1} << 18) / t.header.record_length);
  // The template of an empty row. The blank in its first byte marks it as not deleted, each field
  // gets its codec's blank byte, and the null flags are zeroed so that no field reads as null.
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
    // Differs from new_record in the fields whose blank is 'F', which hold a space here.
    std::fill_n(t.blank_record.begin() + static_cast<std::ptrdiff_t>(field.offset),
                field.info.length, field.codec->blank == 'F' ? ' ' : field.codec->blank);
  }
  // Both depend on the parsed fields. If either throws, the table must not stay half open with its
  // lock held, so it is released and the same exception goes on.
  try {
    t.BuildOrder();
    t.ResolveFilter();
  } catch (...) {
    t.Release();
    throw;
  }
  // Comes last because the first visible row depends on the order and the filter.
  t.First();
}

void Table::Close() {
  Impl& t = *impl_;
  if (!t.IsOpen()) return;
  t.editing = false;  // a row never posted is dropped
  // A table with no appended rows is closed without writing. When writing fails the table is
  // released all the same, so it ends closed, its pending rows are gone and a second Close does
  // nothing.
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

std::string Table::AsText(std::string_view field) const { return TextAt(FieldIndex(field)); }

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
  // A view straight into the row needs stored bytes that are already the wanted text: with a
  // text_map they have to be converted, and a nullable field needs its flag looked at first.
  if (field.codec->type == 'C' && field.null_bit < 0 && impl_->text_map == nullptr) {
    return detail::StoredText(Impl::Raw(record, field));
  }
  // A whole number as the format writes it: its digits, as TextOf gives them, without a string.
  if (Impl::IsNumeric(field)) {
    if (auto whole = detail::PlainWholeNumber(Impl::Raw(record, field))) {
      char digits[16];
      // to_chars returns the end of the digits it wrote, and assign reuses the capacity `scratch`
      // has from earlier rows.
      scratch.assign(digits, std::to_chars(digits, digits + sizeof digits, *whole).ptr);
      return scratch;
    }
  }
  scratch = impl_->TextOf(record, field_index);
  return scratch;
}

bool Table::IsReadable(std::size_t field_index) const {
  impl_->RequireField(field_index);
  // The same condition under which Decode throws, so a caller can ask first and use RawAt for the
  // fields that cannot be decoded.
  return impl_->header.fields[field_index].codec->decode != nullptr;
}

std::string Table::RawAt(std::size_t field_index) const {
  impl_->RequireField(field_index);
  // Goes past the codec and the null flag, and copies the field's full length, so the result does
  // not depend on the table staying open.
  return std::string(Impl::Raw(impl_->CurrentRecord(), impl_->header.fields[field_index]));
}

}  // namespace tha::dbase
