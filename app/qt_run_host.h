// What a run asks of a person, answered with Qt's dialogs: the file dialog "Archivo XML", modal
// messages with the program's title, the template dialog and the hourglass.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "desktop/desktop_run_host.h"

class QWidget;

namespace tha::app {

class QtRunHost : public desktop::DesktopRunHost {
 public:
  // Dialogs open over `owner`.
  explicit QtRunHost(QWidget* owner);
  ~QtRunHost() override;
  QtRunHost(const QtRunHost&) = delete;
  QtRunHost& operator=(const QtRunHost&) = delete;

  std::optional<std::string> ChooseExchangeFile(const std::string& current) override;
  void ShowMessage(const RunMessage& message) override;
  std::string ChooseTemplate(const TemplateChoice& choice) override;

  // The embedded mode: dialogs become windows of their own, and `adopt` keeps each above the
  // host. Parented to the embedded window they would name a child window as their transient
  // parent, which neither Qt nor a window manager accepts.
  void KeepDialogsAbove(std::function<void(QWidget*)> adopt) {
    owner_ = nullptr;
    adopt_ = std::move(adopt);
  }

  // The host window is gone: the open dialog closes as if the person closed it, and every later
  // question is answered at once (no file, messages unseen).
  void Dismiss();

 private:
  void HourglassOn() override;
  void HourglassOff(int left) override;
  void ShowErrorBox(const std::string& text) override;
  void Prepare(QWidget* dialog) const;

  QWidget* owner_;
  std::function<void(QWidget*)> adopt_;
};


// Shows the general error message over `parent`: error icon, the program's title, one OK button.
void ShowGeneralError(QWidget* parent, const std::string& text,
                      const std::function<void(QWidget*)>& adopt = {});

}  // namespace tha::app
