// Help on a freedesktop.org desktop: a viewer for .chm files is whatever xdg-mime names for them.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "app/help_internal.h"

namespace tha::app::internal {

bool DesktopShowsHtmlHelp() {
  const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) return false;
  for (const char* type : {"application/vnd.ms-htmlhelp", "application/x-chm"}) {
    QProcess query;
    query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"),
                           QString::fromLatin1(type)});
    if (query.waitForFinished(3000) && query.exitCode() == 0 &&
        !query.readAllStandardOutput().trimmed().isEmpty()) {
      return true;
    }
  }
  return false;
}

}  // namespace tha::app::internal
