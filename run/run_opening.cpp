/*
 * Settles which exchange file a run reads, telling the person when there is none, and turns plain
 * notes into warnings for the report.
 */
#include "run/run_opening.h"

#include <system_error>

#include "storage/file_system.h"

namespace tha {
namespace {

// The line beneath "No existe archivo": the file that was looked for, when there is one.
std::string FileLookedFor(const std::string& path_utf8) {
  return path_utf8.empty() ? std::string() : "Archivo buscado: " + path_utf8;
}

}  // namespace

std::optional<std::filesystem::path> ChooseExistingExchangeFile(RunContext& context,
                                                                RunHost& host) {
  if (std::optional<std::string> chosen = host.ChooseExchangeFile(context.archivo_xml)) {
    context.archivo_xml = *chosen;
  }
  // A cancelled dialog leaves the earlier path in place, so the run goes on with that file if it
  // still exists.
  const std::filesystem::path file = files::PathFromUtf8(context.archivo_xml);
  std::error_code error;
  // With `error` passed, a path that cannot be examined counts as missing instead of throwing.
  if (context.archivo_xml.empty() || !std::filesystem::is_regular_file(file, error)) {
    host.ShowMessage({kNoExisteArchivo, FileLookedFor(context.archivo_xml)});
    return std::nullopt;
  }
  return file;
}

void AddNotes(std::vector<Warning>& warnings, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) warnings.push_back({WarningKind::kNotes, note, {}, {}});
}

}  // namespace tha
