#include "import/unique_abbreviation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_encoding.h"

namespace tha {
namespace {

using Codes = std::vector<std::string>;

TEST(UniqueAbbreviationTest, WorkedExamples) {
  struct Case {
    std::string base;
    std::size_t k;
    Codes before;
    std::string result;
    Codes after;
  };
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

std::vector<Issued> IssueAll(const std::vector<std::string>& bases, std::size_t k) {
  Codes issued;
  StoredCodes stored;
  std::vector<Issued> out;
  for (const std::string& base : bases) {
    std::string r = UniqueAbbreviation(base, k, issued);
    out.push_back({r, stored.Claim(r)});
  }
  return out;
}

TEST(StoredCodesTest, EleventhUnitOfAPrefixGetsAFourCharacterCodeOfItsOwn) {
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
    for (const std::string& code : c.reserved) stored.Reserve(code);
    EXPECT_EQ(stored.Claim(c.code), c.stored) << c.code;
  }
}

TEST(StoredCodesTest, EveryClaimIsUniqueWithoutCase) {
  StoredCodes stored;
  std::vector<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    const std::string code = stored.Claim(i % 2 == 0 ? "ABCD" + std::to_string(i) : "abcd");
    for (const std::string& earlier : seen) ASSERT_FALSE(EqualIgnoringCase(code, earlier)) << code;
    ASSERT_LE(code.size(), 4u);
    seen.push_back(code);
  }
}

}  // namespace
}  // namespace tha
