/*
 * Answers a run's questions with modal windows over `owner_`, turning UTF-8 text into UTF-16 for
 * display and a chosen path back into UTF-8. While such a window is open the arrow pointer
 * replaces whatever cursor was set, and the earlier one returns afterwards. Dismissal sets a mark
 * before it closes anything: the file question and messages test that mark first, while the
 * template dialog is handed the flag itself.
 */
#include "win32/win32_run_host.h"

#include <commdlg.h>

#include <vector>

#include "desktop/run_result.h"
#include "import/template_choice.h"
#include "text/wide_text.h"
#include "win32/modal.h"
#include "win32/plantillas_dialog.h"
#include "win32/report_box.h"

namespace tha::win32 {
namespace {

// A modal window asks for the person's attention: the hourglass of a run gives way to the
// ordinary pointer while it is open.
class ArrowCursorScope {
 public:
  // SetCursor returns the cursor it replaces, which the destructor puts back; a copy would restore
  // it twice.
  ArrowCursorScope() : previous_(SetCursor(LoadCursorW(nullptr, IDC_ARROW))) {}
  ~ArrowCursorScope() { SetCursor(previous_); }
  ArrowCursorScope(const ArrowCursorScope&) = delete;
  ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

 private:
  HCURSOR previous_;
};

int MessageBoxOver(HWND owner, const std::wstring& text, UINT icon) {
  ArrowCursorScope arrow;
  return MessageBoxW(owner, text.c_str(), ApplicationTitle(), MB_OK | MB_SETFOREGROUND | icon);
}

// Passes over `main`, hidden windows and child controls. WM_CLOSE is posted, not sent, so the
// enumeration doesn't wait for a dialog to close; TRUE keeps it going.
BOOL CALLBACK CloseDialogWindow(HWND window, LPARAM main) {
  if (window != reinterpret_cast<HWND>(main) && IsWindowVisible(window) &&
      (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

}  // namespace

std::optional<std::string> Win32RunHost::ChooseExchangeFile(const std::string& current) {
  if (Dismissed()) return std::nullopt;
  // Holds the suggested name going in and the chosen path coming out. The zero fill and the copy
  // limit of size - 1 keep the name terminated.
  std::vector<wchar_t> file(32768, L'\0');
  std::wstring directory;
  if (!current.empty()) {
    const std::wstring wide = WideFromUtf8(current);
    // Either separator counts: "C:\datos\a.xml" gives the directory "C:\datos" and the name
    // "a.xml", while a bare "a.xml" leaves the directory empty.
    const std::size_t slash = wide.find_last_of(L"\\/");
    directory = slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
    name.copy(file.data(), std::min(name.size(), file.size() - 1));
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = L"*.xml\0*.xml\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  dialog.lpstrTitle = L"Archivo XML";
  dialog.lpstrDefExt = L"xml";
  // A typed name that names no file is taken too: the run answers it with "No existe archivo".
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  ArrowCursorScope arrow;
  // Cancelling and a dialog that fails both come back as no file.
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return Utf8FromWide(file.data());
}

void Win32RunHost::ShowMessage(const RunMessage& message) {
  if (Dismissed()) return;
  if (!message.details.empty()) {
    ArrowCursorScope arrow;
    ShowReportBox(owner_, message.text, message.summary, message.details);
    return;
  }
  std::wstring text = WideFromUtf8(message.text);
  if (!message.summary.empty()) text += L"\n\n" + WideFromUtf8(message.summary);
  MessageBoxOver(owner_, text, 0);
}

std::string Win32RunHost::ChooseTemplate(const TemplateChoice& choice) {
  TPlantillas dialog(choice, owner_, DismissedFlag());
  ArrowCursorScope arrow;
  return dialog.ShowModal();
}

void Win32RunHost::HourglassOn() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

void Win32RunHost::HourglassOff(int left) {
  if (left == 0) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void Win32RunHost::ShowErrorBox(const std::string& text) { ShowGeneralError(owner_, text); }

void Win32RunHost::Dismiss(HWND main) {
  // Marked first, so that a question asked while the dialogs are closing already finds the host
  // dismissed. Only the calling thread's windows are enumerated, so this must run on the thread
  // that opened them.
  MarkDismissed();
  EnumThreadWindows(GetCurrentThreadId(), CloseDialogWindow, reinterpret_cast<LPARAM>(main));
}

void ShowGeneralError(HWND owner, const std::string& text) {
  MessageBoxOver(owner, WideFromUtf8(desktop::GeneralErrorText(text)), MB_ICONERROR);
}

void ShowPlainMessage(HWND owner, const std::string& text) {
  MessageBoxOver(owner, WideFromUtf8(text), 0);
}

}  // namespace tha::win32
