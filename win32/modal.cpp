/*
 * Runs a nested message loop for a dialog while its owner is disabled, and supplies the title that
 * captions the messages.
 */
#include "win32/modal.h"

#include <string>

#include "desktop/layout.h"
#include "text/wide_text.h"

namespace tha::win32 {

const wchar_t* ApplicationTitle() {
  static const std::wstring title = WideFromUtf8(desktop::kApplicationTitle);
  return title.c_str();
}

void RunModal(HWND dialog, HWND owner, const bool& done,
              const std::function<bool(const MSG&)>& before) {
  // An owner that an outer modal window had already disabled stays disabled afterwards.
  const bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  MSG message;
  bool quit = false;
  int quit_code = 0;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      // GetMessageW has taken WM_QUIT off the queue, so its code is kept and posted again below
      // for the outer loop.
      quit_code = static_cast<int>(message.wParam);
      break;
    }
    if (before && before(message)) continue;
    if (IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  ShowWindow(dialog, SW_HIDE);
  if (quit) PostQuitMessage(quit_code);
}

}  // namespace tha::win32
