// The index order: the walk sorted by one field's value, equal keys in record order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbase/dbase.h"
#include "dbase/dbase_table.h"

namespace tha::dbase {

Table::Impl::Key Table::Impl::KeyOf(std::uint32_t number, std::size_t index) const {
  return KeyOfRecord(Record(number), index);
}

Table::Impl::Key Table::Impl::KeyOfRecord(std::string_view record, std::size_t index) const {
  const Value value = Decode(record, index);
  Key key;
  switch (value.kind) {
    // A null keeps the default rank 0, so it sorts ahead of the numbers and the texts.
    case Value::Kind::kNull:
      break;
    case Value::Kind::kInteger:
      // Whole and decimal numbers share rank 1 and compare as doubles: 2, 2.5 and 10 sort in that
      // order, where text would put 10 first.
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

void Table::Impl::BuildOrder() {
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
  // Each key is decoded once here, not at every comparison. Keys 7, 3, 7 for records 0, 1, 2 give
  // the order 1, 0, 2.
  for (std::uint32_t number : order) keyed.emplace_back(KeyOf(number, index), number);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
}

void Table::SetIndexOrder(std::string_view field) {
  Impl& t = *impl_;
  const std::string previous = t.index_field;
  t.index_field = std::string(field);
  if (!t.IsOpen()) return;
  // Comes before the rebuild, which reads posted rows only and not the row in `edit`.
  t.PostPending();
  try {
    t.BuildOrder();
  } catch (...) {
    // An unknown field throws after BuildOrder has already refilled `order`, so the old name is
    // put back and the order built again before rethrowing.
    t.index_field = previous;
    t.BuildOrder();
    throw;
  }
  t.First();
}

}  // namespace tha::dbase
