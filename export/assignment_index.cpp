#include "export/assignment_index.h"

#include <stdexcept>

#include "text/text_encoding.h"

namespace tha {

AssignmentIndex::AssignmentIndex(std::size_t rows, std::size_t text_bytes) {
  std::size_t slots = 16;
  while (slots * 3 < rows * 4) slots *= 2;
  if (static_cast<std::uint64_t>(slots) > kNone) {
    throw std::length_error("AssignmentIndex: too many rows");
  }
  slots_.resize(slots);
  text_.reserve(text_bytes);
}

void AssignmentIndex::Add(std::string_view casig, std::string_view cgrup,
                          std::string_view markup) {
  if ((rows_ + 1) * 4 > slots_.size() * 3) {
    throw std::logic_error("AssignmentIndex: more rows than it was sized for");
  }
  const std::size_t hash = Hash(casig, cgrup);
  Slot& slot = slots_[SlotOf(hash, casig, cgrup)];
  if (slot.markup_size != 0) return;
  slot = {hash, static_cast<std::uint32_t>(text_.size()),
          static_cast<std::uint32_t>(casig.size()), static_cast<std::uint32_t>(cgrup.size()),
          static_cast<std::uint32_t>(markup.size())};
  text_ += casig;
  text_ += cgrup;
  text_ += markup;
  ++rows_;
}

std::optional<std::string_view> AssignmentIndex::Find(std::string_view casig,
                                                      std::string_view cgrup) const {
  const std::uint32_t place = Place(casig, cgrup);
  if (place == kNone) return std::nullopt;
  return MarkupAt(place);
}

std::uint32_t AssignmentIndex::Place(std::string_view casig, std::string_view cgrup) const {
  const std::size_t place = SlotOf(Hash(casig, cgrup), casig, cgrup);
  return slots_[place].markup_size == 0 ? kNone : static_cast<std::uint32_t>(place);
}

std::string_view AssignmentIndex::MarkupAt(std::uint32_t place) const {
  const Slot& slot = slots_[place];
  return std::string_view(text_).substr(slot.at + slot.casig_size + slot.cgrup_size,
                                        slot.markup_size);
}

std::size_t AssignmentIndex::Hash(std::string_view casig, std::string_view cgrup) {
  const HashText hash;
  const std::size_t first = hash(casig);
  return first ^ (hash(cgrup) + 0x9E3779B97F4A7C15u + (first << 6) + (first >> 2));
}

std::size_t AssignmentIndex::SlotOf(std::size_t hash, std::string_view casig,
                                    std::string_view cgrup) const {
  const std::size_t mask = slots_.size() - 1;
  const std::string_view text(text_);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.markup_size == 0) return i;
    if (slot.hash == hash && text.substr(slot.at, slot.casig_size) == casig &&
        text.substr(slot.at + slot.casig_size, slot.cgrup_size) == cgrup) {
      return i;
    }
  }
}

}  // namespace tha
