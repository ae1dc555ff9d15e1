// TransHoradexAulexa: the desktop program.
#include <QApplication>
#include <QTimer>

#include "app/application.h"
#include "app/embedding.h"
#include "app/help.h"
#include "app/main_form.h"
#include "run/paths.h"

int main(int argc, char** argv) {
  tha::KeepFreedMemoryForReuse();
  // The parameters are the program's own: none of them is taken as an option of Qt's.
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  if (parameters.size() == 2) {
    const QByteArray platform = tha::app::PlatformForEmbedding();
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
  }

  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  tha::app::SetHelpFile(QStringLiteral("AULEXA.chm"));
  QApplication::setApplicationName(QString::fromLatin1(tha::app::kApplicationTitle));
  tha::app::InstallSpanishTexts(application);
  tha::app::MapWindowsFonts();
  // The main window's close ends the program, also when the window lives in a foreign parent,
  // where closing the last window would not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);

  tha::app::TMForm form(tha::app::Startup{
      parameters, tha::RunContext{tha::DefaultWorkingDirectory(), tha::ExecutableDirectory(), {}}});
  if (form.Abandoned()) return 1;
  QObject::connect(&form, &tha::app::TMForm::Ended, &application,
                   [] { QCoreApplication::exit(0); });
  // Shown from inside the event loop, so that a run which ends the program can end the loop.
  QTimer::singleShot(0, &form, [&form] { form.show(); });
  return application.exec();
}
