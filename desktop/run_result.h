// What a finished run means for the desktop program, whatever its toolkit: the result code that
// "Horadex.ini" receives, whether the embedded window closes, and how an error's text is shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "run/run_host.h"

namespace tha::desktop {

// RunResult: 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist.
struct AfterRun {
  std::optional<std::int32_t> run_result;  // the new RunResult, when the run changes it
  bool close = false;                      // the embedded window closes
};

// `outcome` is empty when the run ended with an error (the error has been shown).
AfterRun WhatFollows(std::optional<RunOutcome> outcome, bool embedded_mode);

// Runs one conversion started from the desktop program's window, and says what follows: an error
// that escapes the run goes to `show_error` (the general error message), and `clear_busy` restores
// the cursor on every path.
AfterRun RunFromWindow(const std::function<RunOutcome()>& run,
                       const std::function<void(const std::string&)>& show_error,
                       const std::function<void()>& clear_busy, bool embedded_mode);

// The general error message's text (UTF-8): the error's own text, with a full stop added when its
// last character, in Windows-1252, comes after ".".
std::string GeneralErrorText(const std::string& text);

// "Horadex.ini" in the program directory, as a full path: a relative one would be resolved
// against the current directory (on Windows, often the Windows folder).
std::filesystem::path IniFile(const std::filesystem::path& program_directory);

}  // namespace tha::desktop
