#include "export/assignment_index.h"

#include <cstring>
#include <stdexcept>

#include "storage/memory.h"
#include "text/text_encoding.h"

namespace tha {

AssignmentIndex::AssignmentIndex(std::size_t rows, std::size_t text_bytes) : capacity_(rows) {
  places_.Reserve(rows);
  // Filled all over as the table is read: its memory is taken at once.
  memory::ReserveAtOnce(text_, text_bytes + rows * sizeof(Sizes));
}

AssignmentIndex::Sizes AssignmentIndex::SizesAt(std::size_t place) const {
  Sizes sizes;
  std::memcpy(&sizes, text_.data() + place, sizeof sizes);
  return sizes;
}

auto AssignmentIndex::Same(std::string_view casig, std::string_view cgrup) const {
  return [this, casig, cgrup](std::size_t place) {
    const Sizes sizes = SizesAt(place);
    const std::string_view codes(text_.data() + place + sizeof(Sizes), sizes.casig + sizes.cgrup);
    return sizes.casig == casig.size() && codes.substr(0, sizes.casig) == casig &&
           codes.substr(sizes.casig) == cgrup;
  };
}

std::uint32_t AssignmentIndex::Add(std::string_view casig, std::string_view cgrup,
                                   std::string_view markup) {
  if (rows_ == capacity_) {
    throw std::logic_error("AssignmentIndex: more rows than it was sized for");
  }
  if (casig.size() > UINT8_MAX || cgrup.size() > UINT8_MAX || markup.size() > UINT16_MAX) {
    throw std::length_error("AssignmentIndex: a row's texts are too long");
  }
  const std::size_t place = text_.size();
  if (place + sizeof(Sizes) + casig.size() + cgrup.size() + markup.size() > kNone) {
    throw std::length_error("AssignmentIndex: too many rows");
  }
  if (!places_.FindOrAdd(Hash(casig, cgrup), place, Same(casig, cgrup)).second) return kNone;
  const Sizes sizes{static_cast<std::uint8_t>(casig.size()), static_cast<std::uint8_t>(cgrup.size()),
                    static_cast<std::uint16_t>(markup.size())};
  text_.append(reinterpret_cast<const char*>(&sizes), sizeof sizes);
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
  const std::size_t place = places_.Find(Hash(casig, cgrup), Same(casig, cgrup));
  return place == HashedPlaces::kNone ? kNone : static_cast<std::uint32_t>(place);
}

std::string_view AssignmentIndex::MarkupAt(std::uint32_t place) const {
  const Sizes sizes = SizesAt(place);
  return std::string_view(text_).substr(place + sizeof(Sizes) + sizes.casig + sizes.cgrup,
                                        sizes.markup);
}

std::uint64_t AssignmentIndex::Hash(std::string_view casig, std::string_view cgrup) {
  const HashText hash;
  const std::uint64_t first = hash(casig);
  return first ^ (hash(cgrup) + 0x9E3779B97F4A7C15u + (first << 6) + (first >> 2));
}

}  // namespace tha
