// The command line of the desktop program: the command word and the host window's handle.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "desktop/command_line.h"

namespace tha::test {
namespace {

using desktop::CommandWord;

// Two parsers are run over tables of literals, and a failing row prints its input.
// ParseCommandWord must match the whole word with only A to Z folded, so a blank, a full stop or
// the capital İ gives kNone. ParseHostHandle must either return 32 bits or throw
// std::invalid_argument with the exact Spanish text.
TEST(CommandLine, WordsAreComparedAfterLoweringAToZOnly) {
  const struct {
    const char* word;
    CommandWord expected;
  } cases[] = {
      {"importar", CommandWord::kImportar}, {"IMPORTAR", CommandWord::kImportar},
      {"ExPoRtAr", CommandWord::kExportar}, {"exportar", CommandWord::kExportar},
      {" exportar", CommandWord::kNone},    {"exportar.", CommandWord::kNone},
      {"exportar ", CommandWord::kNone},    {"", CommandWord::kNone},
      {"export", CommandWord::kNone},       {"İMPORTAR", CommandWord::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::ParseCommandWord(c.word), c.expected) << c.word;
  }
}

// The dollar belongs to the error text only, so "$1A" is refused. Leading zeros do not count
// towards the size: "0000000012" gives 0x12, while "100000000" needs 33 bits and throws.
TEST(CommandLine, HostHandleIsHexadecimalAfterADollar) {
  const struct {
    const char* parameter;
    // An empty optional marks a row that must throw; 0 could not, because "0" is a valid handle.
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {"1A2B", 0x1A2Bu},        {"ff", 0xFFu},          {"FFFFFFFF", 0xFFFFFFFFu},
      {"0000000012", 0x12u},    {"0", 0u},              {"100000000", std::nullopt},
      {"", std::nullopt},       {" 1A", std::nullopt},  {"1A ", std::nullopt},
      {"0x1A", std::nullopt},   {"$1A", std::nullopt},  {"-1", std::nullopt},
      {"G1", std::nullopt},     {"١٢", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string parameter = c.parameter;
    if (c.expected) {
      EXPECT_EQ(desktop::ParseHostHandle(parameter), *c.expected) << c.parameter;
    } else {
      try {
        desktop::ParseHostHandle(parameter);
        ADD_FAILURE() << c.parameter << " was read";
      } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'$" + std::string(c.parameter) + "' no es un valor entero válido");
      }
    }
  }
}

}  // namespace
}  // namespace tha::test
