// ASIGT's rows by CASIG and CGRUP, for the export's look-up of every lesson's assignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tha {

// ASIGT's rows by CASIG and CGRUP, each with the markup of the X_OFERTAMATRIG and X_MATERIAOMG
// it gives. A pair keeps its first row in record order, as a walk from the first record stops
// at. A school has many thousand assignments, looked up in no order: the slots are found by open
// addressing on the pairs' hashes, and each row's texts lie together in one text, so that a
// look-up reads memory in two places.
class AssignmentIndex {
 public:
  // Sized for the table's rows: open addressing needs free slots. `text_bytes` is what the rows'
  // texts are expected to take together: reserved at once, the text is not copied as it grows.
  AssignmentIndex(std::size_t rows, std::size_t text_bytes);

  // A row, unless its pair is there already; where it went (as Place gives it), or kNone for a
  // pair already there. The markup is never empty. Throws std::logic_error for more rows than the
  // index was sized for, and std::length_error for a code longer than a table's field (255 bytes)
  // or a markup of 64 KiB or more.
  std::uint32_t Add(std::string_view casig, std::string_view cgrup, std::string_view markup);

  // The row's markup, or nothing. It lasts as long as the index, once every row is added.
  std::optional<std::string_view> Find(std::string_view casig, std::string_view cgrup) const;

  // The same in four bytes, for a caller that keeps one per lesson: where the row is, or kNone,
  // and the markup of a row found so.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t Place(std::string_view casig, std::string_view cgrup) const;
  std::string_view MarkupAt(std::uint32_t place) const;

 private:
  // Sixteen bytes, four to a cache line. A pair of codes of eight bytes or fewer together, as
  // Horadex's 4-character codes are, is told apart by its slot alone, without reading `text_`.
  struct Slot {
    std::uint64_t head = 0;  // CASIG's bytes and then CGRUP's, the first eight, zero after them
    std::uint32_t at = 0;    // where CASIG, CGRUP and the markup follow one another in `text_`
    std::uint16_t markup_size = 0;  // 0 for a free slot: a markup is never empty
    std::uint8_t casig_size = 0;
    std::uint8_t cgrup_size = 0;
  };
  static constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);

  static std::size_t Hash(std::string_view casig, std::string_view cgrup);
  static std::uint64_t Head(std::string_view casig, std::string_view cgrup);

  // The pair's slot, or the free slot where it would go.
  std::size_t SlotOf(std::size_t hash, std::uint64_t head, std::string_view casig,
                     std::string_view cgrup) const;

  std::vector<Slot> slots_;  // a power of two, at most three quarters taken
  std::size_t rows_ = 0;
  std::string text_;
};

}  // namespace tha
