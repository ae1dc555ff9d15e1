/*
 * Answers a help request in one of two ways. The request first goes to the desktop's viewer for a
 * .chm file; when OpenHelpFile returns false, a page of the HTML manual is shown in a HelpWindow
 * instead. Both routes work out their paths anew on each request from the two file-level settings,
 * so a setter takes effect at the next request. An open help window is found again through its
 * owner and only turns to the page asked for.
 */
#include "app/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help_internal.h"

namespace tha::app {
namespace {

QString help_file;
QString help_directory;

constexpr char kContentsPage[] = "index.html";

QString TopicPage(int context) {
  return context == kMainWindowHelpContext ? QStringLiteral("ventana_principal.html")
                                           : QString::fromLatin1(kContentsPage);
}

QString ManualDirectory() { return QDir(HelpDirectory()).filePath(QStringLiteral("help")); }

// An absolute name is used as it stands and a relative one is joined to the help directory:
// "AULEXA.chm" with the directory /opt/x gives /opt/x/AULEXA.chm.
QString HelpFilePath() {
  const QFileInfo file(HelpFile());
  return file.isAbsolute() ? file.filePath() : QDir(HelpDirectory()).filePath(HelpFile());
}

// A help file of the desktop's kind beside the program takes the place of the manual; its
// viewer opens it on its contents, whatever the topic asked for.
bool OpenHelpFile() {
  const QString path = HelpFilePath();
  if (!path.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive) || !QFileInfo::exists(path)) {
    return false;
  }
  // Asked last, because the freedesktop half may start processes and wait for them. A false from
  // openUrl also sends the caller on to the manual.
  return internal::DesktopShowsHtmlHelp() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShowManual(QWidget* owner, const QString& page, const std::function<void(QWidget*)>& adopt) {
  // The window deletes itself when closed; the QPointer then turns null, where a plain pointer
  // would dangle, and the next request builds a new window.
  static QPointer<HelpWindow> ownerless;
  HelpWindow* window = owner != nullptr ? owner->findChild<HelpWindow*>(
                                              QString(), Qt::FindDirectChildrenOnly)
                                        : ownerless.data();
  if (window == nullptr) {
    window = new HelpWindow(owner);
    if (owner == nullptr) ownerless = window;
    // Only a new window is prepared, and before its first show; a reused one has been through this
    // already.
    if (adopt) adopt(window);
  }
  window->ShowPage(page);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

void SetHelpFile(const QString& name) { help_file = name; }
QString HelpFile() { return help_file; }

void SetHelpDirectory(const QString& directory) { help_directory = directory; }
QString HelpDirectory() {
  return help_directory.isEmpty() ? QCoreApplication::applicationDirPath() : help_directory;
}

void ShowHelpContents(QWidget* owner, const std::function<void(QWidget*)>& adopt) {
  if (!OpenHelpFile()) ShowManual(owner, QString::fromLatin1(kContentsPage), adopt);
}

void ShowHelpContext(QWidget* owner, int context, const std::function<void(QWidget*)>& adopt) {
  if (!OpenHelpFile()) ShowManual(owner, TopicPage(context), adopt);
}

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Ayuda de TransHoradexAulexa"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 480);

  auto* contents = new QPushButton(QStringLiteral("&Contenido"), this);
  auto* back = new QPushButton(QStringLiteral("&Atrás"), this);
  auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
  // Without a history there is nowhere to go back to; backwardAvailable switches the button from
  // here on.
  back->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);

  browser_->setOpenExternalLinks(true);
  connect(contents, &QPushButton::clicked, this,
          [this] { ShowPage(QString::fromLatin1(kContentsPage)); });
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void HelpWindow::ShowPage(const QString& page) {
  const QString path = QDir(ManualDirectory()).filePath(page);
  if (!QFileInfo::exists(path)) {
    // A missing page is reported in the window itself, with the full path. The path is escaped
    // because a directory name may hold characters such as & or <, which would be read as HTML.
    browser_->setHtml(QStringLiteral("<p>No se encuentra la ayuda del programa en %1.</p>")
                          .arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
    return;
  }
  browser_->setSource(QUrl::fromLocalFile(path));
}

}  // namespace tha::app
