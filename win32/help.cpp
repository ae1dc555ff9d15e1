#include "win32/help.h"

#include <htmlhelp.h>

#include <string>
#include <system_error>

#include "text/wide_text.h"
#include "win32/win32_run_host.h"

namespace tha::win32 {
namespace {

std::filesystem::path help_file;

// A help file that is not there gets our own message instead of the viewer's empty window.
bool HelpFileThere(HWND owner) {
  std::error_code error;
  if (std::filesystem::is_regular_file(help_file, error)) return true;
  ShowPlainMessage(owner, "No se encuentra la ayuda del programa en " +
                              Utf8FromWide(help_file.wstring()) + ".");
  return false;
}

}  // namespace

void SetHelpFile(const std::filesystem::path& program_directory, const wchar_t* name) {
  help_file = program_directory / name;
}

void ShowHelpContents(HWND owner) {
  if (!HelpFileThere(owner)) return;
  HtmlHelpW(owner, help_file.c_str(), HH_DISPLAY_TOC, 0);
}

void ShowHelpContext(HWND owner, int context) {
  if (!HelpFileThere(owner)) return;
  HtmlHelpW(owner, help_file.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}

}  // namespace tha::win32
