#include "app/plantillas_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "app/application.h"
#include "app/help.h"
#include "app/qt_run_host.h"
#include "app/widgets.h"
#include "text/text_encoding.h"
#include "import/template_choice.h"

namespace tha::app {
namespace {

QString FromCp1252(const std::string& text) {
  return QString::fromStdString(Cp1252ToUtf8(text));
}

QFont LabelFont(int points) {
  QFont font(QStringLiteral("Arial"), points);
  font.setBold(true);
  return font;
}

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry,
                  const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

const QColor kMaroon(0x80, 0x00, 0x00);

}  // namespace

TPlantillas::TPlantillas(const TemplateChoice& choice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      choice_(choice) {
  setObjectName(QStringLiteral("Plantillas"));
  setWindowTitle(QStringLiteral("Plantillas Horarias"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  // 378 by 227 outside with the classic Windows frame (4 pixels, a caption of 23).
  setFixedSize(370, 200);
  move(368, 228);

  // Sky blue through white to the classic scheme's inactive-caption text colour.
  Draw3D4 = new GradientPanel(QColor(0xA6, 0xCA, 0xF0), Qt::white, QColor(0xD4, 0xD0, 0xC8), this);
  Draw3D4->setObjectName(QStringLiteral("Draw3D4"));
  Draw3D4->setGeometry(rect());

  LabelPlantillas = MakeLabel(
      "LabelPlantillas",
      QStringLiteral("Seleccione la Plantilla Horaria que quiere aplicar a su Horario en Horadex."),
      QRect(16, 2, 321, 33), LabelFont(10), Draw3D4);
  LabelPlantillas->setWordWrap(true);

  ComboBoxPlantilla = new QComboBox(Draw3D4);
  ComboBoxPlantilla->setObjectName(QStringLiteral("ComboBoxPlantilla"));
  ComboBoxPlantilla->setGeometry(8, 49, 81, 21);
  ComboBoxPlantilla->setEditable(true);
  ComboBoxPlantilla->setCompleter(nullptr);
  ComboBoxPlantilla->setInsertPolicy(QComboBox::NoInsert);
  QFont bold = font();
  bold.setBold(true);
  ComboBoxPlantilla->setFont(bold);
  QPalette yellow = ComboBoxPlantilla->palette();
  yellow.setColor(QPalette::Base, Qt::yellow);
  ComboBoxPlantilla->setPalette(yellow);

  const QFont maroon_font = LabelFont(12);
  LabelNombre = MakeLabel("LabelNombre", "-", QRect(9, 76, 120, 23), maroon_font, Draw3D4);
  LabelPlanFec1 = MakeLabel("LabelPlanFec1", "-", QRect(9, 106, 120, 23), maroon_font, Draw3D4);
  LabelPlanFec2 = MakeLabel("LabelPlanFec2", "-", QRect(9, 138, 120, 23), maroon_font, Draw3D4);
  Label1 = MakeLabel("Label1", "HORAS", QRect(215, 30, 67, 18), maroon_font, Draw3D4);
  for (QLabel* label : {LabelNombre, LabelPlanFec1, LabelPlanFec2, Label1}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kMaroon);
    label->setPalette(palette);
  }

  ListBox1 = new QListWidget(Draw3D4);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(152, 47, 193, 114);

  BitBtnContinuar = new QPushButton(CheckMarkIcon(), QStringLiteral("Continuar"), Draw3D4);
  BitBtnContinuar->setObjectName(QStringLiteral("BitBtnContinuar"));
  BitBtnContinuar->setGeometry(255, 165, 89, 25);
  BitBtnContinuar->setFont(bold);
  BitBtnContinuar->setDefault(true);

  setTabOrder(BitBtnContinuar, ComboBoxPlantilla);
  setTabOrder(ComboBoxPlantilla, ListBox1);

  connect(ComboBoxPlantilla, &QComboBox::currentTextChanged, this,
          &TPlantillas::ComboBoxPlantillaChange);
  connect(BitBtnContinuar, &QPushButton::clicked, this, &QDialog::accept);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { ShowHelpContext(this, kMainWindowHelpContext); });
}

void TPlantillas::showEvent(QShowEvent* event) {
  // The model read the file once; activating again would only throw away the person's choice.
  if (!activated_) {
    activated_ = true;
    FormActivate();
    BitBtnContinuar->setFocus();
  }
  QDialog::showEvent(event);
}

void TPlantillas::FormActivate() {
  activated_ = true;
  {
    const QSignalBlocker quiet(ComboBoxPlantilla);
    if (!choice_.Codes().empty()) {
      ComboBoxPlantilla->clear();
      for (const std::string& code : choice_.Codes()) ComboBoxPlantilla->addItem(FromCp1252(code));
    }
    if (ComboBoxPlantilla->count() > 0) ComboBoxPlantilla->setCurrentIndex(0);
  }
  ComboBoxPlantillaChange();
}

std::string TPlantillas::ComboText() const {
  return Utf8ToCp1252(ComboBoxPlantilla->currentText().toStdString());
}

void TPlantillas::ComboBoxPlantillaChange() {
  try {
    const std::string text = ComboText();
    const TemplateChoice::Labels labels = choice_.LabelsFor(text);
    LabelNombre->setText(FromCp1252(labels.name));
    LabelPlanFec1->setText(FromCp1252(labels.start));
    LabelPlanFec2->setText(FromCp1252(labels.end));
    if (const auto slot_texts = choice_.SlotsFor(text)) {
      ListBox1->clear();
      for (const std::string& slot : *slot_texts) ListBox1->addItem(FromCp1252(slot));
    }
  } catch (const std::exception& error) {
    ShowGeneralError(this, error.what());
  }
}

void TPlantillas::done(int result) {
  Q_UNUSED(result);
  const std::string text = ComboText();
  if (!choice_.Offers(text)) {
    // The dialog stays open for a code the file has.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(choice_.RefusalText(text)), QMessageBox::Ok, this);
    box.exec();
    ComboBoxPlantilla->setFocus();
    return;
  }
  plantilla_elegida_ = TemplateChoice::Result(text);
  QDialog::done(QDialog::Accepted);
}

}  // namespace tha::app
