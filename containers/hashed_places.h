// An index of things kept elsewhere, found by their hash: it holds each one's place in the
// caller's list (a list of names, the report's warnings, the bytes of a table's rows) and its
// hash, never a copy of the thing.
//
// Layout: one flat array of slots, a power of two long and at most half taken, each slot a hash
// and a place (sixteen bytes, four to a cache line). A search starts at the slot the hash's high
// bits name after a multiplication that spreads every bit of it upwards, so that hashes alike in
// their low bits still spread over the array, and walks on slot by slot to the first empty one.
// A grown array is filled whole at once, so its pages are taken in one call. The caller hashes a
// thing once and both looks it up and adds it with that hash; the hashes are compared before the
// caller is asked whether a place holds the thing sought.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "storage/memory.h"

namespace tha {

class HashedPlaces {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;

  // The place added with `hash` for which `same(place)` holds, or kNone. The caller adds a thing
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

  // The place of a thing already added, as Find gives it, and false; or else `place`, added with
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

  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15u) >> shift_);
  }

  void Put(std::uint64_t hash, std::size_t place) {
    std::size_t i = Home(hash);
    while (slots_[i].place != kNone) i = (i + 1) & mask_;
    slots_[i] = {hash, place};
  }

  void Grow(std::size_t count) {
    std::size_t size = 16;
    int bits = 4;
    while (size < count * 2) {
      size *= 2;
      ++bits;
    }
    std::vector<Slot> old;
    memory::ReserveAtOnce(old, size);
    old.resize(size);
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

}  // namespace tha
