/*
 * Puts a template chooser on the screen as a thin view over its model. The first showing fills the
 * combo and selects an entry; from then on each change of the combo's text asks the model what the
 * labels and the list should show. The button, Escape and the title bar's close all end in done,
 * where the model either accepts the text or gives a refusal to display.
 */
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
#include "desktop/layout.h"

namespace tha::app {

TPlantillas::TPlantillas(const TemplateChoice& choice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(choice) {
  const desktop::WindowLayout& layout = desktop::PlantillasLayout();
  setObjectName(QString::fromUtf8(layout.name));
  setWindowTitle(QString::fromUtf8(layout.caption));
  setFont(ToQFont(desktop::kDialogFont));
  setFixedSize(layout.client_width, layout.client_height);
  // The position is dereferenced without a test, so this layout must carry one; it is read as x,
  // then y.
  move((*layout.position)[0], (*layout.position)[1]);
  BuildControls(this, layout);
  ComboBoxPlantilla = findChild<QComboBox*>(QStringLiteral("ComboBoxPlantilla"));
  LabelNombre = findChild<QLabel*>(QStringLiteral("LabelNombre"));
  LabelPlanFec1 = findChild<QLabel*>(QStringLiteral("LabelPlanFec1"));
  LabelPlanFec2 = findChild<QLabel*>(QStringLiteral("LabelPlanFec2"));
  ListBox1 = findChild<QListWidget*>(QStringLiteral("ListBox1"));
  BitBtnContinuar = findChild<QPushButton*>(QStringLiteral("BitBtnContinuar"));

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
  // Set here too, so that a direct call before the dialog is shown counts as the activation and
  // showEvent does not fill the combo again.
  activated_ = true;
  {
    // Clearing, adding the first entry and selecting it would each signal a change. They are
    // silenced, and the one call after this block updates the labels, even when the combo is
    // empty.
    const QSignalBlocker quiet(ComboBoxPlantilla);
    const std::vector<std::string> entries = model_.ComboEntries();
    // With no entries from the model, the combo keeps the items it already has.
    if (!entries.empty()) {
      ComboBoxPlantilla->clear();
      for (const std::string& entry : entries) {
        ComboBoxPlantilla->addItem(QString::fromStdString(entry));
      }
    }
    if (ComboBoxPlantilla->count() > 0) ComboBoxPlantilla->setCurrentIndex(0);
  }
  ComboBoxPlantillaChange();
}

void TPlantillas::ComboBoxPlantillaChange() {
  // An exception must not escape from a slot into Qt's event loop, so it becomes a message. When
  // the model itself throws, the labels and the list keep their earlier contents.
  try {
    const desktop::PlantillasModel::Shown shown =
        model_.ComboBoxPlantillaChange(ComboBoxPlantilla->currentText().toStdString());
    LabelNombre->setText(QString::fromStdString(shown.label_nombre));
    LabelPlanFec1->setText(QString::fromStdString(shown.label_plan_fec1));
    LabelPlanFec2->setText(QString::fromStdString(shown.label_plan_fec2));
    // Without a list in the answer the earlier rows stay, although the labels have changed.
    if (shown.list_box1) {
      ListBox1->clear();
      for (const std::string& slot : *shown.list_box1) ListBox1->addItem(QString::fromStdString(slot));
    }
  } catch (const std::exception& error) {
    ShowGeneralError(this, error.what());
  }
}

// The result is ignored because Escape and the title bar's close arrive as Rejected: once the text
// is accepted, exec returns Accepted for them as well. After a refusal QDialog::done is not
// reached, which is what keeps the dialog open.
void TPlantillas::done(int result) {
  Q_UNUSED(result);
  if (const auto refusal = model_.Close(ComboBoxPlantilla->currentText().toStdString())) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(*refusal), QMessageBox::Ok, this);
    box.exec();
    ComboBoxPlantilla->setFocus();
    return;
  }
  QDialog::done(QDialog::Accepted);
}

}  // namespace tha::app
