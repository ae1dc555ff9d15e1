#include "desktop/run_result.h"

#include <exception>

#include "text/text_encoding.h"

namespace tha::desktop {

AfterRun WhatFollows(std::optional<RunOutcome> outcome, bool embedded_mode) {
  AfterRun after;
  if (outcome == RunOutcome::kCompleted) {
    after.run_result = 1;
    after.close = embedded_mode;
  } else if (outcome == RunOutcome::kFileMissing && embedded_mode) {
    // Also a cancelled file dialog: the host learns that no file was converted.
    after.run_result = -1;
    after.close = true;
  }
  return after;
}

AfterRun RunFromWindow(const std::function<RunOutcome()>& run,
                       const std::function<void(const std::string&)>& show_error,
                       const std::function<void()>& clear_busy, bool embedded_mode) {
  std::optional<RunOutcome> outcome;
  try {
    outcome = run();
  } catch (const std::exception& error) {
    show_error(error.what());
  } catch (...) {
    show_error("Error inesperado");
  }
  clear_busy();
  return WhatFollows(outcome, embedded_mode);
}

std::string GeneralErrorText(const std::string& text) {
  const std::string bytes = Utf8ToCp1252(text);
  if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) > '.') return text + ".";
  return text;
}

std::filesystem::path IniFile(const std::filesystem::path& program_directory) {
  return std::filesystem::absolute(program_directory) / "Horadex.ini";
}

}  // namespace tha::desktop
