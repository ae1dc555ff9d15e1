/*
 * Builds the main window from its layout and passes its events to the model, which calls back
 * through the view's overrides to embed the window, start a run or close. The constructor ends
 * with FormCreate, showing a hidden window goes through FormShow before anything is drawn, and
 * closing asks FormClose for leave. Ended goes out only once a close has been accepted. In the
 * embedded mode the host window supplies the size and keeps the dialogs above itself.
 */
#include "app/main_form.h"

#include <string>
#include <vector>

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include "app/help.h"
#include "app/widgets.h"
#include "desktop/layout.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "storage/file_system.h"

namespace tha::app {
namespace {

std::vector<std::string> Utf8Parameters(const QStringList& parameters) {
  std::vector<std::string> texts;
  for (const QString& parameter : parameters) texts.push_back(parameter.toStdString());
  return texts;
}

// Qt's lengths are the layout's own: Qt scales for the screen itself.
int AsDrawn(int length) { return length; }

}  // namespace

// The context is moved into its member before the model reads the program directory from it, which
// relies on the order of declaration in the class. The parameters are not moved, so they are still
// whole when the model takes them.
TMForm::TMForm(Startup startup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(std::move(startup.context)),
      embed_(std::move(startup.embed)),
      host_(this),
      model_(Utf8Parameters(startup.parameters), context_.program_directory, *this) {
  SetHelpDirectory(QString::fromStdString(files::PathText(context_.program_directory)));

  const desktop::WindowLayout& layout = desktop::MainFormLayout();
  setObjectName(QString::fromUtf8(layout.name));
  setWindowTitle(QString::fromUtf8(layout.caption));
  setFont(ToQFont(desktop::kDialogFont));
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  setFixedSize(layout.client_width, layout.client_height);
  BuildControls(this, layout);
  // resizeEvent uses both pointers without a null test, so the layout must hold these names and
  // the lookup must come before the first resize event.
  Draw3D3 = findChild<QWidget*>(QStringLiteral("Draw3D3"));
  Draw3D1 = findChild<QWidget*>(QStringLiteral("Draw3D1"));

  connect(findChild<QPushButton*>(QStringLiteral("BExportar")), &QPushButton::clicked, this,
          &TMForm::BExportarClick);
  connect(findChild<QPushButton*>(QStringLiteral("BImportar")), &QPushButton::clicked, this,
          &TMForm::BImportarClick);
  connect(findChild<QPushButton*>(QStringLiteral("Button1")), &QPushButton::clicked, this,
          &TMForm::Button1Click);
  connect(findChild<QPushButton*>(QStringLiteral("BClose")), &QPushButton::clicked, this,
          &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { ShowHelpContext(HelpOwner(), kMainWindowHelpContext, DialogPreparation()); });

  // Last, so that whatever the model asks of its view finds the controls and connections in place.
  model_.FormCreate();
}

TMForm::~TMForm() = default;

bool TMForm::EmbedIn(std::uint32_t handle) {
  // Without border and caption before the native window exists: changing the window flags
  // afterwards would create it anew, outside the host.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  QString error;
  host_window_ = embed_(this, handle, &error);
  if (host_window_ == nullptr) {
    ShowGeneralError(nullptr, error.toStdString());
    return false;
  }
  // The constructor fixed the size to the layout's; unless both limits are lifted first, resize
  // would be held to that size and the window could not follow its host.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(host_window_->Size());
  connect(host_window_.get(), &HostWindow::Resized, this, [this](QSize size) { resize(size); });
  connect(host_window_.get(), &HostWindow::Destroyed, this, [this] { model_.HostDestroyed(); });
  host_.KeepDialogsAbove(DialogPreparation());
  return true;
}

// The tha:: prefix reaches the free function; the bare name would find this member and call it
// without end.
RunOutcome TMForm::RunImport() { return tha::RunImport(context_, host_); }

RunOutcome TMForm::RunExport() { return tha::RunExport(context_, host_); }

// The host is tested when the function is called, not when it is made, so outside the embedded
// mode it does nothing. It captures this and must not be called after the form is gone.
std::function<void(QWidget*)> TMForm::DialogPreparation() {
  return [this](QWidget* dialog) {
    if (host_window_ != nullptr) host_window_->AdoptDialog(dialog);
  };
}

QWidget* TMForm::HelpOwner() {
  // In the embedded mode the help window stands on its own, above the host, like the dialogs.
  return model_.EmbeddedMode() ? nullptr : this;
}

void TMForm::setVisible(bool visible) {
  // The first showing's run comes before the window is drawn.
  if (visible && !isVisible() && !showing_ && !model_.Closed()) {
    // Stops a second FormShow: a request to show the window that arrives while the run is still
    // going passes straight to QWidget.
    showing_ = true;
    if (model_.CentredOnScreen() && screen() != nullptr) {
      setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                      screen()->availableGeometry()));
    }
    model_.FormShow();
    showing_ = false;
    // The run may have closed the form; going on would put up a window the model already counts as
    // closed.
    if (model_.Closed()) return;
  }
  QWidget::setVisible(visible);
}

void TMForm::Button1Click() {
  SetHelpFile(QStringLiteral("AULEXA.chm"));
  ShowHelpContents(HelpOwner(), DialogPreparation());
}

void TMForm::closeEvent(QCloseEvent* event) {
  // A false from the model vetoes the close: the event is ignored, the window stays and Ended is
  // not emitted, so the program goes on.
  if (!model_.FormClose()) {
    event->ignore();
    return;
  }
  event->accept();
  emit Ended();
}

void TMForm::resizeEvent(QResizeEvent* event) {
  // The panels are worked out from the window's present size, so they stretch along when the host
  // is resized.
  const desktop::StretchedPanels panels = desktop::MainFormPanels(width(), height(), AsDrawn);
  Draw3D3->resize(panels.draw3d3_width, panels.draw3d3_height);
  Draw3D1->resize(panels.draw3d1_width, panels.draw3d1_height);
  QWidget::resizeEvent(event);
}

}  // namespace tha::app
