// An index of texts kept elsewhere: it holds each text's place in the caller's list (a list of
// names, the report's warnings) and the text's hash, never a copy of the text, in one flat array.
// The caller hashes a text once and both looks it up and adds it with that hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tha {

class HashedPlaces {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;

  // The place added with `hash` for which `same(place)` holds, or kNone. The caller adds a text
  // only when it is not found, so at most one place can hold.
  template <typename Same>
  std::size_t Find(std::uint64_t hash, const Same& same) const {
    if (slots_.empty()) return kNone;
    for (std::size_t i = Home(hash);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.place == kNone) return kNone;
      if (slot.hash == hash && same(slot.place)) return slot.place;
    }
  }

  // The place of a text already added, as Find gives it, and false; or else `place`, added with
  // `hash`, and true.
  template <typename Same>
  std::pair<std::size_t, bool> FindOrAdd(std::uint64_t hash, std::size_t place, const Same& same) {
    const std::size_t found = Find(hash, same);
    if (found != kNone) return {found, false};
    Add(hash, place);
    return {place, true};
  }

  void Add(std::uint64_t hash, std::size_t place) {
    if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
    Put(hash, place);
    ++count_;
  }

  // Room for `count` places in all without growing.
  void Reserve(std::size_t count) {
    if (count * 2 > slots_.size()) Grow(count);
  }

  std::size_t Size() const { return count_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t place = kNone;
  };

  // The slot a search starts from: the hash's high bits after a multiplication that spreads every
  // bit of it upwards, so that hashes alike in their low bits still spread over the array.
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15u) >> shift_);
  }

  void Put(std::uint64_t hash, std::size_t place) {
    std::size_t i = Home(hash);
    while (slots_[i].place != kNone) i = (i + 1) & mask_;
    slots_[i] = {hash, place};
  }

  // At most half the slots are taken, so that a search meets an empty slot soon.
  void Grow(std::size_t count) {
    std::size_t size = 16;
    int bits = 4;
    while (size < count * 2) {
      size *= 2;
      ++bits;
    }
    std::vector<Slot> old(size);
    old.swap(slots_);
    mask_ = size - 1;
    shift_ = 64 - bits;
    for (const Slot& slot : old) {
      if (slot.place != kNone) Put(slot.hash, slot.place);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
};

// Values found by a text compared exactly, as a map of strings would find them, kept in the order
// they were added in one list with their keys beside them. A key added again keeps its first
// value. `Hash` hashes a string_view (HashText). Adding may move the values: a pointer Find gave
// lasts until the next TryEmplace.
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
