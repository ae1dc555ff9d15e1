// Help: the program's manual, shown in a help window of the program, or the help file
// "AULEXA.chm" when one lies beside the program and the desktop has a viewer for it.
#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "desktop/layout.h"

class QTextBrowser;

namespace tha::app {

using desktop::kMainWindowHelpContext;

// The application's help file. A name without a directory is looked for in HelpDirectory().
void SetHelpFile(const QString& name);
QString HelpFile();

// The program's directory, where the help file and the manual (folder "help") lie.
void SetHelpDirectory(const QString& directory);
QString HelpDirectory();

// The help's table of contents, and the topic of a help context (the contents for a context
// without a topic). The help window belongs to `owner`, or stands on its own when `owner` is
// null; `adopt` prepares a new help window before it is shown.
void ShowHelpContents(QWidget* owner, const std::function<void(QWidget*)>& adopt = {});
void ShowHelpContext(QWidget* owner, int context,
                     const std::function<void(QWidget*)>& adopt = {});

// The manual's window; one per owner (and one without), reused by later requests.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner);
  void ShowPage(const QString& page);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace tha::app
