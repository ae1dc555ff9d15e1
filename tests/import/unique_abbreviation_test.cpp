/*
 * Checks how short codes are made unique in two stages. The rule takes a base and a list of codes
 * already issued, adds a number to the first characters until the result is new, and appends it to
 * the list. The stored codes then cut that result to four characters and derive another when the
 * cut is taken, avoiding codes that were held, claimed or planned earlier. Both stages ignore
 * letter case and depend on the order of calls, as each result limits the later ones. The last
 * tests compare both stages with plain list searches on many colliding texts.
 */
#include "import/unique_abbreviation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_encoding.h"

namespace tha {
namespace {

using Codes = std::vector<std::string>;

TEST(UniqueAbbreviationTest, WorkedExamples) {
  struct Case {
    std::string base;
    // How many leading characters of the base stay in front of the number; a shorter base is kept
    // whole.
    std::size_t k;
    Codes before;
    std::string result;
    Codes after;
  };
  // The number starts at 1 for each call and follows the kept characters, not the whole base. With
  // 2 characters kept, a second A101 becomes A1 and 1, that is A11. An empty base is a valid code
  // once; the next one is the number alone.
  const std::vector<Case> cases = {
      {"Mate", 3, {}, "Mate", {"Mate"}},
      {"Mate", 3, {"Mate"}, "Mat1", {"Mate", "Mat1"}},
      {"MATE", 3, {"Mate", "Mat1"}, "MAT2", {"Mate", "Mat1", "MAT2"}},
      {"A101", 2, {"A101"}, "A11", {"A101", "A11"}},
      {"A1", 2, {"A1", "A11"}, "A12", {"A1", "A11", "A12"}},
      {"EF", 3, {"EF"}, "EF1", {"EF", "EF1"}},
      {"", 3, {}, "", {""}},
      {"", 3, {""}, "1", {"", "1"}},
  };
  for (const Case& c : cases) {
    Codes issued = c.before;
    EXPECT_EQ(UniqueAbbreviation(c.base, c.k, issued), c.result) << c.base;
    EXPECT_EQ(issued, c.after) << c.base;
  }
}

TEST(UniqueAbbreviationTest, ComparesWindows1252LettersWithoutCase) {
  Codes issued = {Utf8ToCp1252("Maté")};
  // Mate and Maté are different codes; MATÉ and maté are one.
  EXPECT_EQ(UniqueAbbreviation("Mate", 3, issued), "Mate");
  // By now the list holds Maté and Mate. MATÉ equals the first without case, so its first three
  // characters and 1 give MAT1, in the letter case of the new base.
  EXPECT_EQ(UniqueAbbreviation(Utf8ToCp1252("MATÉ"), 3, issued), "MAT1");
}

TEST(UniqueAbbreviationTest, LaterCollisionsWalkPastTakenCandidates) {
  Codes issued;
  std::vector<std::string> results;
  for (int i = 0; i < 12; ++i) results.push_back(UniqueAbbreviation("1ESO", 3, issued));
  EXPECT_EQ(results[0], "1ESO");
  EXPECT_EQ(results[1], "1ES1");
  EXPECT_EQ(results[9], "1ES9");
  EXPECT_EQ(results[10], "1ES10");  // whole: the rule knows nothing of the field
  EXPECT_EQ(results[11], "1ES11");
}

// The rule's result for each base, then the code the table stores for it.
struct Issued {
  std::string rule;
  std::string stored;
};

// Nothing is planned here, so a derived code avoids only those claimed before it.
std::vector<Issued> IssueAll(const std::vector<std::string>& bases, std::size_t k) {
  Codes issued;
  StoredCodes stored;
  std::vector<Issued> out;
  for (const std::string& base : bases) {
    std::string r = UniqueAbbreviation(base, k, issued);
    // The list of issued codes keeps the rule's full result, not the stored form, so shortening a
    // code does not change the numbers the rule gives next.
    out.push_back({r, stored.Claim(r)});
  }
  return out;
}

TEST(StoredCodesTest, EleventhUnitOfAPrefixGetsAFourCharacterCodeOfItsOwn) {
  // 1ES10 cuts to 1ES1, which is taken, as are the candidates up to 1ES9. From 10 on the number
  // needs two places, so only two characters of the cut remain: 1E10.
  const auto codes = IssueAll(std::vector<std::string>(13, "1ESO"), 3);
  EXPECT_EQ(codes[1].stored, "1ES1");
  EXPECT_EQ(codes[9].stored, "1ES9");
  EXPECT_EQ(codes[10].rule, "1ES10");
  EXPECT_EQ(codes[10].stored, "1E10");
  EXPECT_EQ(codes[11].stored, "1E11");
  EXPECT_EQ(codes[12].stored, "1E12");
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(codes[i].stored, codes[i].rule);
}

TEST(StoredCodesTest, TeachersWithTenOrMoreEqualInitials) {
  // The base has three characters, so GLA1 to GLA9 fit whole and the eleventh code is the first to
  // be cut.
  const auto codes = IssueAll(std::vector<std::string>(12, "GLA"), 3);
  EXPECT_EQ(codes[0].stored, "GLA");
  EXPECT_EQ(codes[9].stored, "GLA9");
  EXPECT_EQ(codes[10].stored, "GL10");
  EXPECT_EQ(codes[11].stored, "GL11");
}

TEST(StoredCodesTest, RoomCodesLongerThanTheField) {
  // A unique cut is kept; a cut that repeats an earlier one, in any letter case, is derived.
  const auto codes = IssueAll({"AULA101", "AULA102", "aula103", "LAB1"}, 2);
  EXPECT_EQ(codes[0].stored, "AULA");
  EXPECT_EQ(codes[1].rule, "AULA102");
  EXPECT_EQ(codes[1].stored, "AUL1");
  // The cut "aula" repeats AULA and "aul1" repeats AUL1, so 2 is the first free number. The
  // letters keep the case of the code being claimed.
  EXPECT_EQ(codes[2].stored, "aul2");
  EXPECT_EQ(codes[3].stored, "LAB1");
}

TEST(StoredCodesTest, RepeatsDerivedAndOthersKept) {
  struct Case {
    std::vector<std::string> reserved;
    std::string code;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {{"Ma10"}, "Ma10", "Ma11"},           // a subject "Ma10..." after "Mat10" became Ma10
      {{"1000"}, "10002", "1001"},          // activity keys 10001 and 10002
      {{"Ab"}, "Ab  ", "Ab1"},              // trailing blanks are not stored
      {{"EF"}, "ef", "ef1"},                // shorter codes keep what they have
      {{"X"}, "Y", "Y"},
      {{"1ES1", "1ES2"}, "1es1", "1es3"},  // derived candidates skip taken ones too
      {{""}, "", "1"},
  };
  for (const Case& c : cases) {
    StoredCodes stored;
    // Holding marks a code as already in the table and leaves it unchanged; a claim may return a
    // different one.
    for (const std::string& code : c.reserved) stored.Hold(code);
    EXPECT_EQ(stored.Claim(c.code), c.stored) << c.code;
  }
}

TEST(StoredCodesTest, EveryClaimIsUniqueWithoutCase) {
  StoredCodes stored;
  std::vector<std::string> seen;
  // The cuts are all "ABCD" or "abcd", so the claim at index i ends with number i: nine of one
  // digit, ninety of two, then 100 to 299 with a single letter in front.
  for (int i = 0; i < 300; ++i) {
    const std::string code = stored.Claim(i % 2 == 0 ? "ABCD" + std::to_string(i) : "abcd");
    for (const std::string& earlier : seen) ASSERT_FALSE(EqualIgnoringCase(code, earlier)) << code;
    ASSERT_LE(code.size(), 4u);
    seen.push_back(code);
  }
}

// The rules as they read, searching every list from the start for every candidate: the short-
// code classes must give exactly their results, however many codes collide.
bool ListHolds(const Codes& list, std::string_view code) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& entry) { return EqualIgnoringCase(entry, code); });
}

std::string IssueAsTheRuleReads(std::string_view base, std::size_t k, Codes& issued) {
  std::string result(base);
  // The bare base is tested first and the number is added only on a collision. Each number is put
  // after the original base, so digits do not pile up.
  for (unsigned n = 1; ListHolds(issued, result); ++n) {
    result = std::string(base.substr(0, k)) + std::to_string(n);
  }
  issued.push_back(result);
  return result;
}

// Planned codes block derived candidates but not the cut itself, because a code that was planned
// must still be free for its owner to claim.
std::string ClaimAsTheRuleReads(std::string_view code, Codes& stored, const Codes& planned) {
  const std::string cut(AsStoredIn(code, StoredCodes::kWidth));
  std::string result = cut;
  if (ListHolds(stored, cut)) {
    result.clear();
    // The number may use all four places, so 9999 is the last that fits. The longer it is, the
    // fewer characters of the cut stay: 1ES1 with 10 gives 1E10.
    for (int n = 1; n <= 9999 && result.empty(); ++n) {
      const std::size_t digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
      std::string candidate = cut.substr(0, StoredCodes::kWidth - digits) + std::to_string(n);
      if (!ListHolds(stored, candidate) && !ListHolds(planned, candidate)) result = candidate;
    }
    // This marker is longer than four characters, so it cannot be mistaken for a stored code.
    if (result.empty()) return "(none)";
  }
  stored.push_back(result);
  return result;
}

// Texts from a handful of letters (Á and á among them), so that most of them collide.
class CollidingTexts {
 public:
  // The same seed gives the same texts, so a failure can be repeated from the seed and index in
  // its message.
  explicit CollidingTexts(std::uint64_t seed) : state_(seed) {}
  std::string Next() {
    // The letters are converted to Windows-1252 so that each is one byte and can be picked by
    // index.
    static const std::string letters = "aAm" + Utf8ToCp1252("Áá") + "1 ";
    std::string text;
    // Lengths run from 0 to 5, which covers the empty text and texts longer than the field.
    const std::size_t length = Below(6);
    for (std::size_t i = 0; i < length; ++i) text += letters[Below(letters.size())];
    return text;
  }
  std::size_t Below(std::size_t n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    // The product wraps at 64 bits by design. The high bits are used because the low ones of such
    // a generator repeat after few steps. The limit must not be zero.
    return static_cast<std::size_t>(state_ >> 33) % n;
  }

 private:
  std::uint64_t state_;
};

TEST(UniqueAbbreviationTest, ManyCollidingCodesGetWhatTheRuleGives) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    CollidingTexts texts(seed);
    Codes issued;
    Codes expected_issued;
    IssuedCodes codes(issued);
    for (int i = 0; i < 800; ++i) {
      const std::string base = texts.Next();
      const std::size_t k = 1 + texts.Below(3);
      // The run stops at the first difference, since the two lists would no longer match and later
      // results would mean nothing.
      ASSERT_EQ(codes.Issue(base, k), IssueAsTheRuleReads(base, k, expected_issued))
          << "seed " << seed << ", code " << i << ": " << base;
    }
  }
}

TEST(StoredCodesTest, ManyCollidingCodesGetWhatTheRuleGives) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    CollidingTexts texts(seed);
    StoredCodes codes;
    Codes stored;
    Codes planned;
    // The plans come before the first claim, because a plan protects a code only from claims made
    // after it.
    for (int i = 0; i < 100; ++i) {
      const std::string code = texts.Next();
      codes.Plan(code);
      planned.emplace_back(AsStoredIn(code, StoredCodes::kWidth));
    }
    for (int i = 0; i < 800; ++i) {
      const std::string code = texts.Next();
      // About one text in ten is held instead of claimed, so held and claimed codes mix. A held
      // code enters both sides even when it repeats one already there.
      if (texts.Below(10) == 0) {
        codes.Hold(code);
        stored.emplace_back(AsStoredIn(code, StoredCodes::kWidth));
        continue;
      }
      const std::string expected = ClaimAsTheRuleReads(code, stored, planned);
      if (expected == "(none)") {
        EXPECT_THROW(codes.Claim(code), std::runtime_error);
        continue;
      }
      ASSERT_EQ(codes.Claim(code), expected) << "seed " << seed << ", code " << i << ": " << code;
    }
  }
}

}  // namespace
}  // namespace tha
