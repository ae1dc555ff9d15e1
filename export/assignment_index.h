// ASIGT's rows by CASIG and CGRUP, for the export's look-up of every lesson's assignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "containers/hashed_places.h"

namespace tha {

// ASIGT's rows by CASIG and CGRUP, each with the markup of the X_OFERTAMATRIG and X_MATERIAOMG
// it gives. A pair keeps its first row in record order, as a walk from the first record stops
// at. A school has many thousand assignments, looked up in no order: each row lies in one text,
// its sizes first and then CASIG, CGRUP and the markup, and the pairs' keys find where it begins
// (HashedPlaces). A pair of ASCII codes of eight bytes or fewer together, as Horadex's 4-character
// codes are, is its own key, so that finding it reads the index's slots alone.
class AssignmentIndex {
 public:
  // Sized for the table's rows. `text_bytes` is what the rows' texts are expected to take
  // together: reserved at once, the text is not copied as it grows.
  AssignmentIndex(std::size_t rows, std::size_t text_bytes);

  // A row, unless its pair is there already; where it went (as Place gives it), or kNone for a
  // pair already there. Throws std::logic_error for more rows than the index was sized for, and
  // std::length_error for a code longer than a table's field (255 bytes), a markup of 64 KiB or
  // more, or rows of 4 GiB together.
  std::uint32_t Add(std::string_view casig, std::string_view cgrup, std::string_view markup);

  // The row's markup, or nothing. It lasts as long as the index, once every row is added.
  std::optional<std::string_view> Find(std::string_view casig, std::string_view cgrup) const;

  // The same in four bytes, for a caller that keeps one per lesson: where the row is, or kNone,
  // and the markup of a row found so.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t Place(std::string_view casig, std::string_view cgrup) const;
  std::string_view MarkupAt(std::uint32_t place) const;

 private:
  // What a row's text begins with: the sizes of the three texts that follow it.
  struct Sizes {
    std::uint8_t casig = 0;
    std::uint8_t cgrup = 0;
    std::uint16_t markup = 0;
  };

  // The pair itself for a short ASCII pair (the top bit set), else a hash (the top bit clear).
  static std::uint64_t Key(std::string_view casig, std::string_view cgrup);
  static bool IsWholePair(std::uint64_t key) { return (key >> 63) != 0; }
  Sizes SizesAt(std::size_t place) const;
  // Whether the row at a place, found with the pair's key, is the pair's.
  auto Same(std::uint64_t key, std::string_view casig, std::string_view cgrup) const;

  HashedPlaces places_;
  std::size_t rows_ = 0;
  std::size_t capacity_ = 0;
  std::string text_;
};

}  // namespace tha
