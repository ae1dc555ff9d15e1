// Values found by a text compared exactly, as a map of strings would find them.
//
// Layout: the keys and their values in one list, in the order they were added, and a
// HashedPlaces that finds an entry's place in it by the key's hash. A key added again keeps its
// first value. Adding may move the values: a pointer Find gave lasts until the next TryEmplace.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "containers/hashed_places.h"

namespace tha {

// `Hash` hashes a string_view (HashText).
template <typename Value, typename Hash>
class TextKeyedList {
 public:
  void Reserve(std::size_t count) {
    entries_.reserve(count);
    places_.Reserve(count);
  }

  // The value of `key`, `value` added unless the key is there; whether it was added.
  std::pair<Value*, bool> TryEmplace(std::string_view key, Value value) {
    const auto [place, added] = places_.FindOrAdd(Hash{}(key), entries_.size(), Same(key));
    if (added) entries_.emplace_back(std::string(key), std::move(value));
    return {&entries_[place].second, added};
  }

  Value* Find(std::string_view key) {
    const std::size_t found = places_.Find(Hash{}(key), Same(key));
    return found == HashedPlaces::kNone ? nullptr : &entries_[found].second;
  }
  const Value* Find(std::string_view key) const {
    const std::size_t found = places_.Find(Hash{}(key), Same(key));
    return found == HashedPlaces::kNone ? nullptr : &entries_[found].second;
  }

 private:
  auto Same(std::string_view key) const {
    return [this, key](std::size_t i) { return entries_[i].first == key; };
  }

  std::vector<std::pair<std::string, Value>> entries_;
  HashedPlaces places_;
};

}  // namespace tha
