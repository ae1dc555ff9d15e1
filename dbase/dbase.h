// The dBase table layer: creates standard dBase III+ tables (and dBase 7 ones where field names
// need it), and reads the tables other programs write: dBase III/IV/V, dBase 7, FoxPro and Visual
// FoxPro. Text is Windows-1252 inside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_system.h"

namespace tha::dbase {

// An error of the table layer; what() is UTF-8. Missing fields read
// "No se encuentra el campo 'X'", prefixed by "component: " for a main-window component, as are
// the errors of reading a field; every error but a missing field names the file.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that should be a number or a logical and is not: "'%s' no es un valor entero válido"
// from ParseWholeNumber; from a setter, the field, the row and the table before the reason.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole number the way the program's conversions do: after trimming characters of code
// 32 or below, an optional sign and decimal digits that fit in 32 bits. Throws ConversionError
// quoting the untrimmed text (Windows-1252 text, UTF-8 message).
std::int32_t ParseWholeNumber(std::string_view text);

// ---- Creating ----

enum class FieldKind {
  kText,     // C, `width` characters
  kInteger,  // N(11, 0)
  kFloat,    // N(width, decimals), width at most 19
  kLogical,  // L
};

struct FieldSpec {
  std::string name;
  FieldKind kind = FieldKind::kText;
  int width = 0;     // text width; for kFloat the total width (19 when 0)
  int decimals = 0;  // kFloat only (4 when width is 0)
};

// An ascending, non-unique index on one field; reading in its order is done by the layer.
struct IndexSpec {
  std::string name;
  std::string field;
};

// How a table's file is found in its directory.
enum class FileName {
  kAnyCase,  // whatever the case of its name, as another program may have spelled it
  kExact,    // by its exact name, without listing the directory: a file the caller wrote itself
};

enum class Level {
  kDbase3,  // version byte 0x03, 32-byte descriptors, names up to 10 characters
  kDbase7,  // version byte 0x04, 48-byte descriptors, names up to 31 characters
};

// Creates `directory`/NAME.DBF (the name upper-cased, ".DBF") empty with exactly these fields,
// replacing any file of that name. Index definitions are kept by the layer (no .MDX file is
// written; see Table::SetIndexOrder). Throws TableError naming the file. With Flush::kLater the
// new file is not flushed to the disk: the caller flushes it with the set it belongs to. With
// FileName::kExact only a file of the exact name is taken for the old table.
void CreateTable(const std::filesystem::path& directory, std::string_view table_name,
                 const std::vector<FieldSpec>& fields, const std::vector<IndexSpec>& indexes = {},
                 Level level = Level::kDbase3, files::Flush flush = files::Flush::kNow,
                 FileName naming = FileName::kAnyCase);

// Deletes a file where it exists; a failure is not reported.
void DeleteIfExists(const std::filesystem::path& file);

// The rows not deleted of the table in `file`, as Table::RecordCount counts them once the table
// is opened shared, read a block of rows at a time instead of as a whole. Throws TableError as
// Table::Open does.
std::size_t CountRecords(const std::filesystem::path& file);

// ---- Reading and appending ----

enum class OpenMode {
  kShared,     // others may read, nobody may open it exclusively meanwhile
  kExclusive,  // nobody else may open it at all, in this process or another
};

// A field as the file describes it.
struct FieldInfo {
  std::string name;
  char type = 'C';  // the format's type letter
  int length = 0;
  int decimals = 0;
};

// A decoded value, for tools that show any table.
struct Value {
  enum class Kind { kNull, kText, kInteger, kNumber, kLogical, kDate, kTimestamp };
  Kind kind = Kind::kNull;
  std::string text;          // kText (Windows-1252, trailing blanks removed); kDate "YYYY-MM-DD";
                             // kTimestamp "YYYY-MM-DDTHH:MM:SS"
  std::int64_t integer = 0;  // kInteger
  double number = 0;         // kNumber
  bool logical = false;      // kLogical
};

// The text a value reads as through Table::AsText: numbers as decimal digits (no decimals when
// whole), logicals as "T" or "F", blank as empty.
std::string ValueText(const Value& value);

class RowRange;

// One table file, walked with a current row as the steps do. Opening reads the file and holds a
// real lock on it until Close (or destruction).
class Table {
 public:
  // `file_name` is found in `directory` whatever its case ("ASIGNOMT.DBF", "NIVELEX.dbf"), or,
  // with FileName::kExact, by that name only.
  // `component` is the main window's component name, or empty for a step's own table object.
  // `flush` says whether Close flushes the rows it writes to the disk (see CreateTable).
  Table(std::filesystem::path directory, std::string file_name, std::string component = {},
        files::Flush flush = files::Flush::kNow, FileName naming = FileName::kAnyCase);
  ~Table();
  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;

  void SetDirectory(std::filesystem::path directory);  // before opening
  const std::string& Component() const;
  std::filesystem::path Path() const;  // the file as found (or as it would be named)

  // Fails with TableError when the directory or the file is missing, the file is not a table the
  // layer reads (truncated, lengths that disagree, descriptors running off the file or not ended
  // by their terminator, a field of length 0), or another open forbids the use. A field of an
  // unknown type does not stop the opening. Opening an open table leaves it open at its current row.
  void Open(OpenMode mode);
  void Close();  // writes the appended rows and releases the lock
  bool IsOpen() const;

  const std::vector<FieldInfo>& Fields() const;
  std::size_t FieldIndex(std::string_view name) const;  // throws TableError when missing
  bool HasField(std::string_view name) const;
  std::size_t RecordCount() const;  // rows not deleted, appended ones included

  // The walk. After Open, First and a filter switched on, the current row is the first row that
  // is visible; Eof is true past the last one.
  void First();
  void Next();
  bool Eof() const;
  // The same walk as a range: `for (const dbase::Row& row : table.Rows())`, from the first
  // visible row, or from the first visible one at or after a place Position gave (the end of
  // the walk is a place too). Each step of the range moves the current row.
  RowRange Rows();
  RowRange RowsFrom(std::size_t position);
  // The current row's place in the walk, and the way back to it, as a bookmark: a table read
  // once can then be visited again in any order. MoveTo takes a place Position gave.
  std::size_t Position() const;
  void MoveTo(std::size_t position);

  // The current row's fields (or the appended row's, between Append and Post). Reading a field
  // of a type the layer does not know throws TableError. A whole number read from a field that
  // is neither blank (0) nor a whole number of 32 bits, a decimal from one that is neither blank
  // (0) nor a finite number, a logical from one that is neither blank (false), a number nor a
  // logical's letter or word: each throws TableError naming the field, the row's record number
  // (from 1) and what the field holds, as the table is damaged.
  std::string AsText(std::string_view field) const;    // numbers as decimal digits
  std::int32_t AsInteger(std::string_view field) const;
  double AsFloat(std::string_view field) const;
  bool AsLogical(std::string_view field) const;
  Value GetValue(std::size_t field_index) const;
  // The same reads by the position FieldIndex gave, for loops over many rows.
  std::string TextAt(std::size_t field_index) const;
  // The same text as a view: into the row where the field is plain text, otherwise into
  // `scratch`. It lasts until the table is closed or appended to, or `scratch` changes.
  std::string_view TextAt(std::size_t field_index, std::string& scratch) const;
  std::int32_t IntegerAt(std::size_t field_index) const;
  // The same whole number, or nothing where the field is blank (IntegerAt reads 0): the value
  // Locate compares.
  std::optional<std::int32_t> WholeNumberAt(std::size_t field_index) const;
  double FloatAt(std::size_t field_index) const;
  bool LogicalAt(std::size_t field_index) const;

  // For tools that show a damaged table: whether the layer reads the field's type, and the
  // field's bytes in the current row as the file holds them, whatever its type.
  bool IsReadable(std::size_t field_index) const;
  std::string RawAt(std::size_t field_index) const;

  // Moves to the first row of the walk (record order unless an index order is set; the filter
  // applies) whose field equals `value` as a whole number. Stays put when there is none. A row
  // met on the way whose field is not blank and no whole number throws as AsInteger does.
  bool Locate(std::string_view field, std::int64_t value);

  // The filter: an expression `FIELD= 'text'` (an apostrophe inside doubled). While on, the walk
  // shows only the rows whose field, read as text, equals the text exactly; switching it on moves
  // to the first such row.
  void SetFilter(std::string_view expression);
  void SetFiltered(bool on);

  // Walks in ascending order of an index field (equal keys in record order); empty is record
  // order. Moves to the first row.
  void SetIndexOrder(std::string_view field);

  // Appending: Append starts an empty row, the setters fill it (text longer than the field is cut),
  // Post stores it as the last row. The table must be open. A number or logical field set from a
  // text takes what the reads above accept: a number, or a letter T, Y, F, N or TRUE or FALSE;
  // any other text throws ConversionError naming the field and the row.
  void Append();
  // A row that starts as a copy of the row posted last since the table was opened (an empty one
  // when none was), for rows that share most of their fields.
  void AppendCopy();
  void SetText(std::string_view field, std::string_view value);
  void SetInteger(std::string_view field, std::int64_t value);
  void SetFloat(std::string_view field, double value);
  void SetLogical(std::string_view field, bool value);
  // The same writes by the position FieldIndex gave, for loops over many rows.
  void SetTextAt(std::size_t field_index, std::string_view value);
  void SetFloatAt(std::size_t field_index, double value);
  void Post();

 private:
  friend class RowRange;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The current row of a table, read by the places FieldIndex gave: a walk looks its fields up by
// name once, before the first row. A text is a view into the row where the field is plain text,
// otherwise into the row's own scratch for that field; it lasts until the same field is read
// again, or the table is closed or appended to.
class Row {
 public:
  explicit Row(const Table& table);

  std::string_view Text(std::size_t field_index) const {
    if (field_index >= scratch_.size()) scratch_.resize(field_index + 1);
    return table_->TextAt(field_index, scratch_[field_index]);
  }
  std::int32_t Integer(std::size_t field_index) const { return table_->IntegerAt(field_index); }
  std::optional<std::int32_t> WholeNumber(std::size_t field_index) const {
    return table_->WholeNumberAt(field_index);
  }
  bool Logical(std::size_t field_index) const { return table_->LogicalAt(field_index); }
  // The row's place in the walk, for Table::MoveTo or Table::RowsFrom.
  std::size_t Position() const { return table_->Position(); }

 private:
  const Table* table_;
  mutable std::vector<std::string> scratch_;  // one per field
};

// A walk over a table's rows as an input range; see Table::Rows.
class RowRange {
 public:
  class Iterator {
   public:
    using value_type = Row;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(RowRange* range) : range_(range) {}
    const Row& operator*() const { return range_->row_; }
    const Row* operator->() const { return &range_->row_; }
    Iterator& operator++() {
      range_->table_->Next();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return range_->table_->Eof(); }

   private:
    RowRange* range_ = nullptr;
  };

  RowRange(Table& table, std::optional<std::size_t> from);
  Iterator begin();
  std::default_sentinel_t end() const { return {}; }

 private:
  Table* table_;
  std::optional<std::size_t> from_;  // none: from the first row
  Row row_;
};

// Builds the filter expression for a text: `FIELD= 'te''xt'`.
std::string FilterExpression(std::string_view field, std::string_view text);

}  // namespace tha::dbase
