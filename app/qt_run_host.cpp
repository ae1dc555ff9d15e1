#include "app/qt_run_host.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>
#include <QTreeView>

#include "app/application.h"
#include "app/plantillas_dialog.h"
#include "desktop/run_result.h"
#include "text/text_encoding.h"

namespace tha::app {
namespace {

// A modal window asks for the person's attention: the hourglass of a run gives way to the
// ordinary pointer for as long as it is open.
class ArrowCursorScope {
 public:
  ArrowCursorScope() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~ArrowCursorScope() { QApplication::restoreOverrideCursor(); }
  ArrowCursorScope(const ArrowCursorScope&) = delete;
  ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;
};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Qt sizes the file dialog's columns for its English captions; the Spanish ones are longer
// ("Última modificación").
void WidenColumnsToTheirCaptions(QFileDialog& dialog) {
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    const QFontMetrics metrics(header->font());
    const int margins = 4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                        header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int column = 0; column < header->count(); ++column) {
      const QString caption =
          view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
      const int wanted = metrics.horizontalAdvance(caption) + margins;
      if (header->sectionSize(column) < wanted) header->resizeSection(column, wanted);
    }
  }
}

// A message whose report can be read: once its details are open, the box can be made larger and
// the report scrolls. QMessageBox fixes its own size at every layout pass, so the limits are
// lifted again after each one.
class ReportBox : public QMessageBox {
 public:
  ReportBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, parent) {}

 protected:
  bool event(QEvent* event) override {
    const bool result = QMessageBox::event(event);
    if (event->type() != QEvent::LayoutRequest && event->type() != QEvent::Resize &&
        event->type() != QEvent::Show) {
      return result;
    }
    QTextEdit* report = findChild<QTextEdit*>();
    if (report != nullptr && report->isVisible()) {
      report->setMinimumSize(kReportWidth, kReportHeight);
      report->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      report->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      report->setLineWrapMode(QTextEdit::NoWrap);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (!isSizeGripEnabled()) setSizeGripEnabled(true);
    }
    return result;
  }

 private:
  static constexpr int kReportWidth = 560;
  static constexpr int kReportHeight = 260;
};

}  // namespace

QtRunHost::QtRunHost(QWidget* owner) : owner_(owner) {}

QtRunHost::~QtRunHost() { ClearBusy(); }

void QtRunHost::Prepare(QWidget* dialog) const {
  if (adopt_) adopt_(dialog);
}

std::optional<std::string> QtRunHost::ChooseExchangeFile(const std::string& current) {
  if (Dismissed()) return std::nullopt;
  QFileDialog dialog(owner_, QStringLiteral("Archivo XML"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A typed name that names no file is taken too: the run answers it with "No existe archivo".
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(QStringLiteral("*.xml"));
  dialog.setDefaultSuffix(QStringLiteral("xml"));
  if (!current.empty()) {
    const QFileInfo last(FromUtf8(current));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  WidenColumnsToTheirCaptions(dialog);
  Prepare(&dialog);
  ArrowCursorScope arrow;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

void QtRunHost::ShowMessage(const RunMessage& message) {
  if (Dismissed()) return;
  ReportBox box(FromUtf8(message.text), owner_);
  if (!message.summary.empty()) box.setInformativeText(FromUtf8(message.summary));
  if (!message.details.empty()) box.setDetailedText(FromUtf8(message.details));
  Prepare(&box);
  ArrowCursorScope arrow;
  box.exec();
}

std::string QtRunHost::ChooseTemplate(const TemplateChoice& choice) {
  TPlantillas dialog(choice, owner_);
  if (Dismissed()) {
    // As if the person closed it at once: the first template stands.
    dialog.FormActivate();
    dialog.done(QDialog::Accepted);
  } else {
    Prepare(&dialog);
    ArrowCursorScope arrow;
    dialog.exec();
  }
  return dialog.PlantillaElegida();
}

void QtRunHost::HourglassOn() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtRunHost::HourglassOff(int) { QApplication::restoreOverrideCursor(); }

void QtRunHost::ShowErrorBox(const std::string& text) { ShowGeneralError(owner_, text, adopt_); }

void QtRunHost::Dismiss() {
  MarkDismissed();
  // Modal windows may stand on one another (a message over the template dialog): close from
  // the top down.
  for (int guard = 0; guard < 16; ++guard) {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (modal == nullptr) break;
    modal->close();
    if (modal != nullptr && modal->isVisible()) modal->hide();
  }
}

void ShowGeneralError(QWidget* parent, const std::string& text,
                      const std::function<void(QWidget*)>& adopt) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                  FromUtf8(desktop::GeneralErrorText(text)), QMessageBox::Ok, parent);
  if (adopt) adopt(&box);
  ArrowCursorScope arrow;
  box.exec();
}

}  // namespace tha::app
