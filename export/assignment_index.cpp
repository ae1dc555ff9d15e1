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

auto AssignmentIndex::Same(std::uint64_t key, std::string_view casig,
                           std::string_view cgrup) const {
  return [this, key, casig, cgrup](std::size_t place) {
    if (IsWholePair(key)) return true;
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
  const std::uint64_t key = Key(casig, cgrup);
  if (!places_.FindOrAdd(key, place, Same(key, casig, cgrup)).second) return kNone;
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
  const std::uint64_t key = Key(casig, cgrup);
  const std::size_t place = places_.Find(key, Same(key, casig, cgrup));
  return place == HashedPlaces::kNone ? kNone : static_cast<std::uint32_t>(place);
}

std::string_view AssignmentIndex::MarkupAt(std::uint32_t place) const {
  const Sizes sizes = SizesAt(place);
  return std::string_view(text_).substr(place + sizeof(Sizes) + sizes.casig + sizes.cgrup,
                                        sizes.markup);
}

std::uint64_t AssignmentIndex::Key(std::string_view casig, std::string_view cgrup) {
  // Seven bits a byte, eight bytes, with CASIG's size (four bits) and the top bit: the bytes end
  // at the first zero, so no byte may be zero.
  constexpr std::size_t kWholeBytes = 8;
  const std::size_t size = casig.size() + cgrup.size();
  if (size <= kWholeBytes) {
    // The pair's bytes as one word, byte i at bits 8i to 8i + 7, zero after them.
    std::uint64_t word = 0;
    int at = 0;
    for (const std::string_view code : {casig, cgrup}) {
      for (const char c : code) {
        word |= std::uint64_t{static_cast<unsigned char>(c)} << at;
        at += 8;
      }
    }
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t used = size == kWholeBytes ? ~std::uint64_t{0}
                                                   : (std::uint64_t{1} << (8 * size)) - 1;
    // ASCII only, and no zero byte among the pair's own (a zero flags the byte's high bit here).
    const bool whole =
        (word & kHighBits) == 0 && ((word - kOnes) & ~word & kHighBits & used) == 0;
    if (whole) {
      std::uint64_t key = std::uint64_t{1} << 63 | std::uint64_t{casig.size()} << 56;
      // Byte i of the pair goes to bits 7i to 7i + 6: each byte's seven bits moved down by i.
      for (int i = 0; i < 8; ++i) key |= (word >> i) & (std::uint64_t{0x7F} << (7 * i));
      return key;
    }
    // A short pair with a letter beyond ASCII ("1ºA"): its bytes mixed as one word, no text hash.
    std::uint64_t mixed = (word ^ casig.size()) * 0xFF51AFD7ED558CCDu;
    mixed ^= mixed >> 33;
    return mixed >> 1;
  }
  const HashText hash;
  const std::uint64_t first = hash(casig);
  return (first ^ (hash(cgrup) + 0x9E3779B97F4A7C15u + (first << 6) + (first >> 2))) >> 1;
}

}  // namespace tha
