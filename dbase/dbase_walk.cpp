// The walk over the rows: a current row moved first to last in record or index order, past the
// rows the filter hides, and found again by bookmark or by a field's whole number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbase/dbase.h"
#include "dbase/dbase_table.h"

namespace tha::dbase {

// Takes and returns positions in `order`, not record numbers. A `from` at or past the end gives
// nothing, which also covers an empty table.
std::optional<std::size_t> Table::Impl::NextVisible(std::size_t from) const {
  for (std::size_t i = from; i < order.size(); ++i) {
    if (Visible(order[i])) return i;
  }
  return std::nullopt;
}

void Table::Impl::First() {
  current = NextVisible(0);
  eof = !current;
}

void Table::Impl::Next() {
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

void Table::Impl::MoveToVisible(std::size_t from) {
  current = NextVisible(from);
  eof = !current;
}

RowRange Table::Rows() { return RowRange(*this, std::nullopt); }

RowRange Table::RowsFrom(std::size_t position) {
  Impl& t = *impl_;
  t.RequireOpen();
  // A position equal to the number of rows is accepted and gives an empty walk; MoveTo refuses the
  // same position, since it needs a row.
  if (position > t.order.size()) {
    throw TableError("La tabla " + t.Name() + " no tiene la fila " + std::to_string(position));
  }
  return RowRange(*this, position);
}

RowRange::RowRange(Table& table, std::optional<std::size_t> from)
    : table_(&table), from_(from), row_(table) {}

// The table moves here, not when the range is made. The range has no cursor of its own: it uses
// the table's current row, so a second begin() restarts the walk for everyone reading that table.
RowRange::Iterator RowRange::begin() {
  if (from_) {
    Table::Impl& t = *table_->impl_;
    t.PostPending();
    t.MoveToVisible(*from_);
  } else {
    table_->First();
  }
  return Iterator(this);
}

Row::Row(const Table& table) : table_(&table), scratch_(table.Fields().size()) {}

bool Table::Eof() const {
  impl_->RequireOpen();
  return impl_->eof;
}

std::size_t Table::Position() const {
  impl_->RequireOpen();
  // After Next runs off the end the last row is still current, so this answers even when Eof() is
  // true; it throws when no row was ever visible.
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

// Searches from the first position, wherever the current row is, and skips hidden rows. When
// nothing matches, the current row and eof stay as they were after posting.
bool Table::Locate(std::string_view field, std::int64_t value) {
  Impl& t = *impl_;
  const std::size_t index = t.FieldIndex(field);
  t.PostPending();
  for (std::size_t i = 0; i < t.order.size(); ++i) {
    if (!t.Visible(t.order[i])) continue;
    const std::optional<std::int32_t> candidate =
        t.WholeValue(t.Record(t.order[i]), index, t.order[i] + std::size_t{1});
    // The comparison is made in 64 bits, so a value outside the 32-bit range matches no row
    // instead of wrapping onto one.
    const bool equal = candidate && *candidate == value;
    if (equal) {
      t.current = i;
      t.eof = false;
      return true;
    }
  }
  return false;
}

}  // namespace tha::dbase
