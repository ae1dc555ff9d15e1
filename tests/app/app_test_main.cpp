// The desktop program's tests run on Qt's offscreen platform, with the program's own texts.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/help.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  tha::app::SetHelpFile(QStringLiteral("AULEXA.chm"));
  QApplication::setApplicationName(QString::fromLatin1(tha::app::kApplicationTitle));
  tha::app::InstallSpanishTexts(application);
  tha::app::MapWindowsFonts();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
