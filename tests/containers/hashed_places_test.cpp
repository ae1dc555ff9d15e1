// The index of places found by a text's hash: every place added stays found through the growth of
// its array, whatever hashes the texts share, and a text never added is not found.
#include "containers/hashed_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tha {
namespace {

struct Case {
  const char* name;
  std::uint64_t (*hash)(std::size_t);  // the hash of the text numbered n
};

TEST(HashedPlaces, FindsEveryPlaceAddedAndNothingElse) {
  const std::vector<Case> cases = {
      {"spread", [](std::size_t n) { return std::hash<std::string>{}(std::to_string(n)); }},
      // Hashes alike in their low bits, and many texts sharing one hash.
      {"low bits alike", [](std::size_t n) { return std::uint64_t{n} << 40; }},
      {"shared", [](std::size_t n) { return std::uint64_t{n % 7}; }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    HashedPlaces places;
    const auto find = [&](const std::string& text, std::uint64_t hash) {
      return places.Find(hash, [&](std::size_t place) { return texts[place] == text; });
    };
    for (std::size_t n = 0; n < 3000; ++n) {
      const std::string text = "texto " + std::to_string(n);
      ASSERT_EQ(find(text, c.hash(n)), HashedPlaces::kNone) << c.name << " " << n;
      places.Add(c.hash(n), texts.size());
      texts.push_back(text);
    }
    EXPECT_EQ(places.Size(), texts.size()) << c.name;
    for (std::size_t n = 0; n < texts.size(); ++n) {
      EXPECT_EQ(find(texts[n], c.hash(n)), n) << c.name << " " << n;
      EXPECT_EQ(find("otro " + std::to_string(n), c.hash(n)), HashedPlaces::kNone) << c.name;
    }
  }
  EXPECT_EQ(HashedPlaces().Find(0, [](std::size_t) { return true; }), HashedPlaces::kNone);
}

}  // namespace
}  // namespace tha
