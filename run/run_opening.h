// How both runs begin: the file dialog, then "No existe archivo" when no file is there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/report_text.h"
#include "run/run_host.h"

namespace tha {

inline constexpr const char* kNoExisteArchivo = "No existe archivo";

// Offers the file chosen last in the dialog "Archivo XML"; a confirmed choice replaces it, also
// when the run then ends. Returns the file to read, or nothing once "No existe archivo" has been
// shown (a cancelled dialog with no file chosen before, or a file that is not there).
std::optional<std::filesystem::path> ChooseExistingExchangeFile(RunContext& context,
                                                                RunHost& host);

// Notes at the end of a report's warnings: what a recovery found, how a file was read.
void AddNotes(std::vector<Warning>& warnings, const std::vector<std::string>& notes);

}  // namespace tha
