// What a run asks of a person, answered with Windows' own dialogs: the file dialog "Archivo XML",
// modal messages with the program's title, the template dialog and the hourglass.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

#include "desktop/desktop_run_host.h"

namespace tha::win32 {

class Win32RunHost : public desktop::DesktopRunHost {
 public:
  // Dialogs open over `owner`.
  explicit Win32RunHost(HWND owner) : owner_(owner) {}
  ~Win32RunHost() override { ClearBusy(); }
  Win32RunHost(const Win32RunHost&) = delete;
  Win32RunHost& operator=(const Win32RunHost&) = delete;

  // The embedded mode: dialogs belong to the host's window, so that they come to the front over
  // it.
  void SetOwner(HWND owner) { owner_ = owner; }
  HWND Owner() const { return owner_; }

  std::optional<std::string> ChooseExchangeFile(const std::string& current) override;
  void ShowMessage(const RunMessage& message) override;
  std::string ChooseTemplate(const TemplateChoice& choice) override;

  // The host window is gone: the open dialogs (every window of the program but `main`) close as
  // if the person closed them, and every later question is answered at once (no file, messages
  // unseen).
  void Dismiss(HWND main);

 private:
  void HourglassOn() override;
  void HourglassOff(int left) override;
  void ShowErrorBox(const std::string& text) override;

  HWND owner_;
};

// The general error message over `owner`: error icon, the program's title, one OK button.
void ShowGeneralError(HWND owner, const std::string& text);

// A modal message with the program's title and one OK button (UTF-8 text).
void ShowPlainMessage(HWND owner, const std::string& text);

}  // namespace tha::win32
