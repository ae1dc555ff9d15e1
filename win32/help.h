// Help: the help file "AULEXA.chm" beside the program, in the HTML Help viewer.
#pragma once

#include <filesystem>

#include <windows.h>

#include "desktop/layout.h"

namespace tha::win32 {

using desktop::kMainWindowHelpContext;

// The application's help file, a name looked for in the program's directory.
void SetHelpFile(const std::filesystem::path& program_directory, const wchar_t* name);

// The help file's table of contents, and the topic of a help context. The viewer's window
// belongs to `owner`.
void ShowHelpContents(HWND owner);
void ShowHelpContext(HWND owner, int context);

}  // namespace tha::win32
