// The export's index of ASIGT rows: each pair finds its first row, and only its own.
#include "export/assignment_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tha {
namespace {

TEST(AssignmentIndex, EachPairFindsItsFirstRow) {
  const struct {
    const char* casig;
    const char* cgrup;
    const char* markup;
  } rows[] = {
      {"Mate", "1ESO", "first"},
      {"Mate", "1ESO", "second"},  // a later row of the same pair is not found
      {"Mat", "E1ESO", "other"},   // the same letters split elsewhere are another pair
      {"Mate", "1ES", "third"},
      {"", "", "blank pair"},
      // Pairs longer than eight bytes together, alike in their first eight.
      {"Matematicas", "1ESO-A", "long a"},
      {"Matematicas", "1ESO-B", "long b"},
      {"Matemati", "", "the first eight only"},
      {"M\xFAs", "1", "a byte above ASCII"},
  };
  AssignmentIndex index(std::size(rows), 0);
  for (const auto& row : rows) index.Add(row.casig, row.cgrup, row.markup);

  const struct {
    const char* casig;
    const char* cgrup;
    std::optional<std::string_view> found;
  } lookups[] = {
      {"Mate", "1ESO", "first"}, {"Mat", "E1ESO", "other"}, {"Mate", "1ES", "third"},
      {"", "", "blank pair"},    {"mate", "1ESO", std::nullopt},  // letter case counts
      {"Mate1", "ESO", std::nullopt},
      {"Matematicas", "1ESO-A", "long a"},
      {"Matematicas", "1ESO-B", "long b"},
      {"Matematicas", "1ESO-C", std::nullopt},
      {"Matematica", "s1ESO-A", std::nullopt},
      {"Matemati", "", "the first eight only"},
      {"Matemat", "i", std::nullopt},
      {"M\xFAs", "1", "a byte above ASCII"},
      {"Mzs", "1", std::nullopt},  // the same byte without its top bit
  };
  for (const auto& lookup : lookups) {
    EXPECT_EQ(index.Find(lookup.casig, lookup.cgrup), lookup.found)
        << lookup.casig << "/" << lookup.cgrup;
  }
}

TEST(AssignmentIndex, ManyRowsAllFoundThroughCollisions) {
  constexpr int kRows = 5000;
  AssignmentIndex index(kRows, kRows * 4);
  for (int i = 0; i < kRows; ++i) {
    index.Add("A" + std::to_string(i % 97), "G" + std::to_string(i), std::to_string(i));
  }
  for (int i = 0; i < kRows; ++i) {
    const std::string markup = std::to_string(i);
    ASSERT_EQ(index.Find("A" + std::to_string(i % 97), "G" + markup),
              std::optional<std::string_view>(markup));
  }
  EXPECT_EQ(index.Find("A0", "G1"), std::nullopt);
}

TEST(AssignmentIndex, RefusesMoreRowsThanItWasSizedForAndTextsLongerThanATableHolds) {
  AssignmentIndex index(12, 0);
  for (int i = 0; i < 12; ++i) index.Add("A", std::to_string(i), "m");
  EXPECT_THROW(index.Add("B", "0", "m"), std::logic_error);

  AssignmentIndex wide(1, 0);
  EXPECT_THROW(wide.Add(std::string(256, 'x'), "", "m"), std::length_error);
  EXPECT_THROW(wide.Add("", "", std::string(65536, 'm')), std::length_error);
  EXPECT_EQ(wide.Find("", ""), std::nullopt);
  EXPECT_EQ(index.Find("A", "11"), std::optional<std::string_view>("m"));
}

}  // namespace
}  // namespace tha
