#include "desktop/run_result.h"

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

std::string GeneralErrorText(const std::string& text) {
  const std::string bytes = Utf8ToCp1252(text);
  if (!bytes.empty() && static_cast<unsigned char>(bytes.back()) > '.') return text + ".";
  return text;
}

std::filesystem::path IniFile(const std::filesystem::path& program_directory) {
  return std::filesystem::absolute(program_directory) / "Horadex.ini";
}

}  // namespace tha::desktop
