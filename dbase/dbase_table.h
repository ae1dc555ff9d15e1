// The inside of a Table, shared by the files that make up its parts: opening, closing and the
// field reads (dbase.cpp), the walk (dbase_walk.cpp), the index order (dbase_order.cpp), the filter
// (dbase_filter.cpp), reading fields as numbers and logicals (dbase_coercion.cpp) and appending
// (dbase_append.cpp); creating a table (dbase_create.cpp) shares only the header's layout. Private
// to dbase/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/dbase.h"
#include "dbase/dbase_format.h"
#include "storage/file_system.h"

namespace tha::dbase {

namespace detail {

// The filter expression `FIELD= 'text'`: the field and the text, apostrophes undoubled.
struct FilterCondition {
  std::string field;
  std::string text;
};

}  // namespace detail

struct Table::Impl {
  using Field = detail::Field;

  std::filesystem::path directory;
  std::string file_name;
  std::string component;
  files::Flush flush = files::Flush::kNow;
  FileName naming = FileName::kAnyCase;

  // While open:
  std::filesystem::path path;
  files::LockedFile file;
  std::string image;  // the whole file as it was read
  detail::Header header;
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
  std::optional<detail::FilterCondition> filter;
  bool filtered = false;
  std::size_t filter_field = 0;

  // ---- The table and its fields (dbase.cpp) ----

  bool IsOpen() const { return file.IsOpen(); }
  std::string Name() const;
  // Asked before every read of a field: the checks inline, the messages out of the way.
  void RequireOpen() const {
    if (!IsOpen()) ThrowNotOpen();
  }
  void RequireField(std::size_t index) const {
    if (!IsOpen() || index >= header.fields.size()) ThrowNoField(index);
  }
  [[noreturn]] void ThrowNotOpen() const;
  [[noreturn]] void ThrowNoField(std::size_t index) const;
  std::size_t FieldIndex(std::string_view name) const;
  void Release();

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

  // The 1-based record number of the row the fields read from; 0 when there is none.
  std::size_t RowNumber() const {
    if (editing) return RecordTotal() + std::size_t{1};
    return current ? order[*current] + std::size_t{1} : 0;
  }

  static bool IsNumeric(const Field& field) {
    return (field.codec->type == 'N' || field.codec->type == 'F') && field.null_bit < 0;
  }

  static std::string_view Raw(std::string_view record, const Field& field) {
    return record.substr(field.offset, static_cast<std::size_t>(field.info.length));
  }

  // An error about reading a field, as the walk's callers see it: the component's name first.
  [[noreturn]] void ThrowReadError(const std::string& message) const;

  Value Decode(std::string_view record, std::size_t index) const;
  Value Current(std::size_t index) const { return Decode(CurrentRecord(), index); }
  std::string TextOf(std::string_view record, std::size_t index) const;

  // ---- The walk (dbase_walk.cpp) ----

  std::optional<std::size_t> NextVisible(std::size_t from) const;
  void First();
  void Next();
  void MoveToVisible(std::size_t from);  // to the first visible row at or after `from`

  // ---- The index order (dbase_order.cpp) ----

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

  Key KeyOf(std::uint32_t number, std::size_t index) const;
  Key KeyOfRecord(std::string_view record, std::size_t index) const;
  void BuildOrder();

  // ---- The filter (dbase_filter.cpp) ----

  bool Visible(std::uint32_t number) const;
  void ResolveFilter();

  // ---- Numbers and logicals (dbase_coercion.cpp) ----

  std::optional<std::int32_t> WholeValue(std::string_view record, std::size_t index,
                                         std::size_t row) const;
  // A field of a record that holds no value of the kind read ("un número entero"): the table is
  // damaged. `row` is the record number from 1, or 0 for none.
  [[noreturn]] void ThrowNotOfKind(std::string_view record, std::size_t index, std::size_t row,
                                   const Value& value, std::string_view kind) const;

  // ---- Appending (dbase_append.cpp) ----

  void PostPending();
  void Post();
  std::span<char> EditSlot(std::size_t index);
  [[noreturn]] void ThrowDoesNotFit(const std::string& value, std::size_t index) const;
  [[noreturn]] void ThrowCannotWrite(std::size_t index) const;
  void Write(std::size_t index, const detail::NewValue& value);
  void WriteAppended();
};

}  // namespace tha::dbase
