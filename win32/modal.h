// Modal windows of our own: the owner is disabled while one is open, and the program's message
// loop serves it until it is done.
#pragma once

#include <functional>

#include <windows.h>

namespace tha::win32 {

// Shows `dialog` and serves messages until `done` is true or the program is asked to quit (the
// quit is passed on). `before` sees every message first and may take it (returns true). The
// owner is enabled again before the dialog goes, so that it takes the activation back.
void RunModal(HWND dialog, HWND owner, const bool& done,
              const std::function<bool(const MSG&)>& before = {});

// The application's title, as the Windows API takes it: it captions every message.
const wchar_t* ApplicationTitle();

}  // namespace tha::win32
