// What a finished run means for the desktop program, and the general error message's full stop.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/run_result.h"

namespace tha::test {
namespace {

// The host reads 1 after a completed run and -1 after a missing or unchosen file; only in the
// embedded mode does the window close, and an error changes nothing.
TEST(AfterRun, ResultCodeAndClosingFollowTheOutcome) {
  const struct {
    std::optional<RunOutcome> outcome;
    bool embedded;
    std::optional<std::int32_t> run_result;
    bool close;
  } cases[] = {
      {RunOutcome::kCompleted, false, 1, false},   {RunOutcome::kCompleted, true, 1, true},
      {RunOutcome::kFileMissing, false, {}, false}, {RunOutcome::kFileMissing, true, -1, true},
      {RunOutcome::kStopped, true, {}, false},      {std::nullopt, true, {}, false},
  };
  for (const auto& c : cases) {
    const desktop::AfterRun after = desktop::WhatFollows(c.outcome, c.embedded);
    EXPECT_EQ(after.run_result, c.run_result);
    EXPECT_EQ(after.close, c.close);
  }
  EXPECT_TRUE(desktop::IniFile("programa").is_absolute());
  EXPECT_EQ(desktop::IniFile("programa").filename(), "Horadex.ini");
}

// An error that escapes a run is shown and changes nothing; the cursor is restored whatever the
// run's end.
TEST(AfterRun, ARunFromTheWindowShowsItsErrorAndAlwaysRestoresTheCursor) {
  const struct {
    std::function<RunOutcome()> run;
    std::vector<std::string> shown;
    std::optional<std::int32_t> run_result;
  } cases[] = {
      {[] { return RunOutcome::kCompleted; }, {}, 1},
      {[]() -> RunOutcome { throw std::runtime_error("No existe la tabla SOLUC"); },
       {"No existe la tabla SOLUC"}, std::nullopt},
      {[]() -> RunOutcome { throw 7; }, {"Error inesperado"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    int cleared = 0;
    const desktop::AfterRun after = desktop::RunFromWindow(
        c.run, [&](const std::string& text) { shown.push_back(text); }, [&] { ++cleared; }, true);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(after.run_result, c.run_result);
    EXPECT_EQ(after.close, c.run_result.has_value());
  }
}

TEST(GeneralError, FullStopFollowsTheLastCharacterAfterTheFullStop) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"No existe la tabla SOLUC", "No existe la tabla SOLUC."},
      {"No se encuentra el campo 'PROF'", "No se encuentra el campo 'PROF'"},  // "'" is 0x27
      {"Ya termina.", "Ya termina."},
      {"Termina en barra/", "Termina en barra/."},       // "/" is 0x2F
      {"Termina en guion-", "Termina en guion-"},        // "-" is 0x2D
      {"¿Cuál?", "¿Cuál?."},                             // "?" is 0x3F
      {"Paréntesis (x)", "Paréntesis (x)"},              // ")" is 0x29
      {"Termina en blanco ", "Termina en blanco "},
      {"válido", "válido."},
      {"Comilla ”", "Comilla ”."},                       // 0x94 in Windows-1252
      {"Emoji 😀", "Emoji 😀."},                          // no Windows-1252 form: "?"
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::GeneralErrorText(c.text), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace tha::test
