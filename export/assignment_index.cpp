#include "export/assignment_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "storage/memory.h"
#include "text/text_encoding.h"

namespace tha {

AssignmentIndex::AssignmentIndex(std::size_t rows, std::size_t text_bytes) {
  std::size_t slots = 16;
  while (slots * 3 < rows * 4) slots *= 2;
  if (static_cast<std::uint64_t>(slots) > kNone) {
    throw std::length_error("AssignmentIndex: too many rows");
  }
  // Both are filled all over as the table is read: their memory is taken at once.
  memory::ReserveAtOnce(slots_, slots);
  slots_.resize(slots);
  memory::ReserveAtOnce(text_, text_bytes);
}

std::uint32_t AssignmentIndex::Add(std::string_view casig, std::string_view cgrup,
                                   std::string_view markup) {
  if ((rows_ + 1) * 4 > slots_.size() * 3) {
    throw std::logic_error("AssignmentIndex: more rows than it was sized for");
  }
  if (casig.size() > UINT8_MAX || cgrup.size() > UINT8_MAX || markup.size() > UINT16_MAX) {
    throw std::length_error("AssignmentIndex: a row's texts are too long");
  }
  const std::uint64_t head = Head(casig, cgrup);
  const std::size_t place = SlotOf(Hash(casig, cgrup), head, casig, cgrup);
  Slot& slot = slots_[place];
  if (slot.markup_size != 0) return kNone;
  slot = {head, static_cast<std::uint32_t>(text_.size()),
          static_cast<std::uint16_t>(markup.size()), static_cast<std::uint8_t>(casig.size()),
          static_cast<std::uint8_t>(cgrup.size())};
  text_ += casig;
  text_ += cgrup;
  text_ += markup;
  ++rows_;
  return static_cast<std::uint32_t>(place);
}

std::optional<std::string_view> AssignmentIndex::Find(std::string_view casig,
                                                      std::string_view cgrup) const {
  const std::uint32_t place = Place(casig, cgrup);
  if (place == kNone) return std::nullopt;
  return MarkupAt(place);
}

std::uint32_t AssignmentIndex::Place(std::string_view casig, std::string_view cgrup) const {
  const std::size_t place = SlotOf(Hash(casig, cgrup), Head(casig, cgrup), casig, cgrup);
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

std::uint64_t AssignmentIndex::Head(std::string_view casig, std::string_view cgrup) {
  unsigned char bytes[kHeadBytes] = {};
  const std::size_t from_casig = std::min(casig.size(), kHeadBytes);
  std::memcpy(bytes, casig.data(), from_casig);
  std::memcpy(bytes + from_casig, cgrup.data(), std::min(cgrup.size(), kHeadBytes - from_casig));
  std::uint64_t head;
  std::memcpy(&head, bytes, sizeof head);
  return head;
}

std::size_t AssignmentIndex::SlotOf(std::size_t hash, std::uint64_t head, std::string_view casig,
                                    std::string_view cgrup) const {
  const std::size_t mask = slots_.size() - 1;
  // With the sizes, the head holds the whole pair when the two fit in it together.
  const bool whole_in_head = casig.size() + cgrup.size() <= kHeadBytes;
  const std::string_view text(text_);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.markup_size == 0) return i;
    if (slot.head == head && slot.casig_size == casig.size() && slot.cgrup_size == cgrup.size() &&
        (whole_in_head || (text.substr(slot.at, slot.casig_size) == casig &&
                           text.substr(slot.at + slot.casig_size, slot.cgrup_size) == cgrup))) {
      return i;
    }
  }
}

}  // namespace tha
