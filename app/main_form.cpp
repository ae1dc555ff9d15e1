#include "app/main_form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include "app/help.h"
#include "app/widgets.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "storage/file_system.h"

namespace tha::app {
namespace {

constexpr int kClientWidth = 632;
constexpr int kClientHeight = 266;

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLabel* MakeHeading(const char* name, const QString& text, const QRect& geometry,
                    QWidget* parent) {
  QLabel* label = MakeLabel(name, text, geometry, parent);
  QFont font(QStringLiteral("Arial"), 12);
  font.setBold(true);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

QPushButton* MakeButton(const char* name, const QString& text, const QRect& geometry,
                        QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}

QPushButton* MakeOkButton(const char* name, const QRect& geometry, QWidget* parent) {
  QPushButton* button = MakeButton(name, QStringLiteral("Aceptar"), geometry, parent);
  button->setIcon(CheckMarkIcon());
  return button;
}

GradientPanel* MakePanel(const char* name, QColor top, QColor middle, QColor bottom,
                         const QRect& geometry, QWidget* parent) {
  auto* panel = new GradientPanel(top, middle, bottom, parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(geometry);
  return panel;
}

}  // namespace

TMForm::TMForm(Startup startup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      parameters_(std::move(startup.parameters)),
      context_(std::move(startup.context)),
      embed_(std::move(startup.embed)),
      host_(this) {
  SetHelpDirectory(QString::fromStdString(files::PathText(context_.program_directory)));
  BuildControls();
  FormCreate();
}

TMForm::~TMForm() = default;

void TMForm::BuildControls() {
  setObjectName(QStringLiteral("MForm"));
  setWindowTitle(QStringLiteral("Exportar e importar datos entre Horadex y Aulexa"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  setFixedSize(kClientWidth, kClientHeight);

  const QColor orange_yellow(0xF9, 0xD3, 0x7D);
  const QColor pale_peach(0xFF, 0xEE, 0xDD);
  Draw3D2 = MakePanel("Draw3D2", orange_yellow, Qt::white, pale_peach, QRect(1, 0, 315, 169),
                      this);
  Label3 = MakeHeading("Label3", QStringLiteral("Transformar datos desde Aulexa hacia Horadex "),
                       QRect(24, 24, 265, 57), Draw3D2);
  BExportar = MakeOkButton("BExportar", QRect(96, 120, 89, 25), Draw3D2);

  Draw3D3 = MakePanel("Draw3D3", orange_yellow, Qt::white, pale_peach, QRect(316, 0, 317, 169),
                      this);
  Label4 = MakeHeading("Label4", QStringLiteral("Transformar datos desde Horadex hacia Aulexa"),
                       QRect(8, 24, 305, 57), Draw3D3);
  BImportar = MakeOkButton("BImportar", QRect(96, 120, 89, 25), Draw3D3);

  Draw3D1 = MakePanel("Draw3D1", QColor(0xC2, 0xCD, 0xFE), QColor(0xCF, 0xF2, 0xFE),
                      QColor(0xCC, 0xD8, 0xE6), QRect(0, 168, 633, 97), this);
  Button1 = MakeButton("Button1", QStringLiteral("F1 Ayuda"), QRect(48, 40, 75, 25), Draw3D1);
  BClose = MakeButton("BClose", QStringLiteral("&Salir"), QRect(256, 32, 89, 25), Draw3D1);
  Label1 = MakeLabel("Label1", QStringLiteral("TransHoradexAulexa para HX11 V-1.0"),
                     QRect(8, 72, 230, 13), Draw3D1);
  QFont bold = font();
  bold.setBold(true);
  Label1->setFont(bold);
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(red);

  connect(BExportar, &QPushButton::clicked, this, &TMForm::BExportarClick);
  connect(BImportar, &QPushButton::clicked, this, &TMForm::BImportarClick);
  connect(Button1, &QPushButton::clicked, this, &TMForm::Button1Click);
  connect(BClose, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { ShowHelpContext(HelpOwner(), kMainWindowHelpContext, DialogPreparation()); });
}

void TMForm::FormCreate() {
  run_result_ = 0;
  if (parameters_.size() != 2) return;
  std::uint32_t handle = 0;
  try {
    handle = desktop::ParseHostHandle(parameters_[1].toStdString());
  } catch (const std::exception& error) {
    host_.ShowError(error.what());
    return;
  }
  // Without border and caption before the native window exists: changing the window flags
  // afterwards would create it anew, outside the host.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  QString error;
  host_window_ = embed_(this, handle, &error);
  if (host_window_ == nullptr) {
    ShowGeneralError(nullptr, error.toStdString());
    abandoned_ = true;
    return;
  }
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(host_window_->Size());
  connect(host_window_.get(), &HostWindow::Resized, this, [this](QSize size) { resize(size); });
  connect(host_window_.get(), &HostWindow::Destroyed, this, &TMForm::HostDestroyed);
  host_.KeepDialogsAbove(DialogPreparation());
  embedded_mode_ = true;
}

std::function<void(QWidget*)> TMForm::DialogPreparation() {
  return [this](QWidget* dialog) {
    if (host_window_ != nullptr) host_window_->AdoptDialog(dialog);
  };
}

QWidget* TMForm::HelpOwner() {
  // In the embedded mode the help window stands on its own, above the host, like the dialogs.
  return embedded_mode_ ? nullptr : this;
}

void TMForm::setVisible(bool visible) {
  // The run that the command line names comes before the window is drawn: its file dialog is
  // the first thing the person sees, and a run that closes the window leaves it unshown.
  if (visible && !isVisible() && !showing_ && !closed_) {
    showing_ = true;
    if (!embedded_mode_ && screen() != nullptr) {
      setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                      screen()->availableGeometry()));
    }
    FormShow();
    showing_ = false;
    if (closed_) return;
  }
  QWidget::setVisible(visible);
}

void TMForm::FormShow() {
  // The number of parameters decides, not the embedded mode.
  if (parameters_.size() != 2) return;
  const desktop::CommandWord word = desktop::ParseCommandWord(parameters_[0].toStdString());
  if (word == desktop::CommandWord::kImportar) BImportarClick();
  if (word == desktop::CommandWord::kExportar) BExportarClick();
}

void TMForm::BExportarClick() {
  Run([this] { return RunImport(context_, host_); });
}

void TMForm::BImportarClick() {
  Run([this] { return RunExport(context_, host_); });
}

void TMForm::Run(const std::function<RunOutcome()>& run) {
  if (running_) return;
  running_ = true;
  const desktop::AfterRun after = desktop::RunFromWindow(
      run, [this](const std::string& text) { host_.ShowError(text); },
      [this] { host_.ClearBusy(); }, embedded_mode_);
  running_ = false;

  if (after.run_result) run_result_ = *after.run_result;
  if (after.close) close();
  if (host_gone_ && !closed_) close();
}

void TMForm::Button1Click() {
  SetHelpFile(QStringLiteral("AULEXA.chm"));
  ShowHelpContents(HelpOwner(), DialogPreparation());
}

void TMForm::HostDestroyed() {
  host_gone_ = true;
  host_.Dismiss();
  // A run under way ends first, with its questions answered at once; Run closes afterwards.
  if (!running_) close();
}

void TMForm::closeEvent(QCloseEvent* event) {
  if (!FormClose() && !host_gone_) {
    event->ignore();
    return;
  }
  event->accept();
  closed_ = true;
  emit Ended();
}

bool TMForm::FormClose() {
  if (!embedded_mode_) return true;
  try {
    desktop::WriteIniValue(desktop::IniFile(context_.program_directory), "Transformadores",
                           "Transformado", std::to_string(run_result_));
    return true;
  } catch (const std::exception& error) {
    host_.ShowError(error.what());
    return false;
  }
}

void TMForm::resizeEvent(QResizeEvent* event) {
  // Inside a larger host the right half and the bottom band reach its edges; the controls stay
  // where they are.
  Draw3D3->resize(std::max(317, width() - 315), Draw3D3->height());
  Draw3D1->resize(std::max(633, width() + 1), std::max(97, height() - 169));
  QWidget::resizeEvent(event);
}

}  // namespace tha::app
