#include "app/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace tha::app {
namespace {

// The details button of a message box toggles its own caption, so it is named through a
// translation rather than by setting its text once.
class DetailsButtonTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    if (qstrcmp(context, "QMessageBox") != 0) return {};
    if (qstrcmp(source_text, "Show Details...") == 0) return QStringLiteral("Mostrar detalles");
    if (qstrcmp(source_text, "Hide Details...") == 0) return QStringLiteral("Ocultar detalles");
    return {};
  }
};

}  // namespace

void InstallSpanishTexts(QCoreApplication& application) {
  // Debian keeps Qt's translations in Qt's own directory; a Windows installation beside the
  // program, in "translations".
  auto* qt_texts = new QTranslator(&application);
  const QStringList places = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + "/translations"};
  for (const QString& place : places) {
    if (qt_texts->load(QStringLiteral("qtbase_es"), place)) {
      QCoreApplication::installTranslator(qt_texts);
      break;
    }
  }
  // Installed last, so asked first.
  QCoreApplication::installTranslator(new DetailsButtonTexts(&application));
}

void MapWindowsFonts() {
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

}  // namespace tha::app
