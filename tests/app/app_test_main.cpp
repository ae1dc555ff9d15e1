// The desktop program's tests run on Qt's offscreen platform, with the program's own texts.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/help.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps dialog state (the file dialog's column widths, its history) in the user's settings:
  // every run of the tests starts from none and leaves the user's own alone.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication application(argc, argv);
  tha::app::SetHelpFile(QStringLiteral("AULEXA.chm"));
  QApplication::setApplicationName(QString::fromLatin1(tha::app::kApplicationTitle));
  tha::app::InstallSpanishTexts(application);
  tha::app::MapWindowsFonts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
