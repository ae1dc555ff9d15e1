// The template dialog: what it shows for the text in its combo box, and what it hands back
// however it closes.
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/plantillas_dialog.h"
#include "desktop/layout.h"
#include "import/template_choice.h"
#include "support/template_document.h"

namespace tha::test {
namespace {

// A code with blanks around it, and a code given twice.
const std::string kTemplates = Record({" M1 ", "Mañana", "01/09/2026", "30/06/2027"}) +
                               Record({"T1", "Tarde", "02/09/2026", "29/06/2027"}) +
                               Record({"T1", "Tarde bis", "03/09/2026", "28/06/2027"});
// The last slot's code differs from T1 only in letter case.
const std::string kSlots = Record({"1", "08:00", "480", "540", " M1 "}) +
                           Record({"2", "09:00", "540", "600", " M1 "}) +
                           Record({"3", "15:00", "900", "960", "T1"}) +
                           Record({"4", "16:00", "960", "1020", "t1"});

class PlantillasDialog : public testing::Test {
 protected:
  void Open(const std::string& xml) {
    dialog.reset();
    WriteFile(dir / "centro.xml", xml);
    choice = std::make_unique<TemplateChoice>(dir / "centro.xml");
    dialog = std::make_unique<app::TPlantillas>(*choice);
    dialog->show();
    combo = dialog->findChild<QComboBox*>("ComboBoxPlantilla");
    slot_list = dialog->findChild<QListWidget*>("ListBox1");
  }
  QStringList Labels() const {
    QStringList texts;
    for (const char* name : {"LabelNombre", "LabelPlanFec1", "LabelPlanFec2"}) {
      texts << dialog->findChild<QLabel*>(name)->text();
    }
    return texts;
  }
  QStringList Slots() const {
    QStringList texts;
    for (int i = 0; i < slot_list->count(); ++i) texts << slot_list->item(i)->text();
    return texts;
  }
  void Type(const QString& text) {
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
  }

  ScratchDir dir;
  std::unique_ptr<TemplateChoice> choice;
  std::unique_ptr<app::TPlantillas> dialog;
  QComboBox* combo = nullptr;
  QListWidget* slot_list = nullptr;
};

TEST_F(PlantillasDialog, IsLaidOutAsDrawn) {
  Open(Document(kTemplates, kSlots));
  EXPECT_EQ(dialog->windowTitle(), "Plantillas Horarias");
  EXPECT_EQ(dialog->pos(), QPoint(368, 228));
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
  {
    // As first shown, before the dialog fills in its template.
    app::TPlantillas fresh(*choice);
    ExpectLaidOutAs(&fresh, desktop::PlantillasLayout());
  }
  auto* continuar = dialog->findChild<QPushButton*>("BitBtnContinuar");
  // Tab order: Continuar, the combo, the list; the first has the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  EXPECT_EQ(QApplication::focusWidget(), continuar);
  QTest::keyClick(continuar, Qt::Key_Tab);
  EXPECT_TRUE(combo->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), slot_list);
}

TEST_F(PlantillasDialog, ShowsTheTemplateInTheComboBox) {
  Open(Document(kTemplates, kSlots));
  // Codes untrimmed, in document order; the first one selected.
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), " M1 ");
  EXPECT_EQ(combo->currentText(), " M1 ");
  EXPECT_EQ(Labels(), QStringList({"Mañana", "01/09/2026", "30/06/2027"}));
  EXPECT_EQ(Slots(), QStringList({"08:00", "09:00"}));

  // A code given twice shows the later record; letter case counts for the slot_list.
  combo->setCurrentIndex(1);
  EXPECT_EQ(Labels(), QStringList({"Tarde bis", "03/09/2026", "28/06/2027"}));
  EXPECT_EQ(Slots(), QStringList({"15:00"}));

  // Typing refreshes at every key; a code that matches nothing shows nothing.
  Type("T");
  EXPECT_EQ(combo->currentText(), "T") << "no completion";
  EXPECT_EQ(Labels(), QStringList({"-", "-", "-"}));
  EXPECT_TRUE(Slots().isEmpty());
  Type("M1");
  EXPECT_EQ(Labels(), QStringList({"-", "-", "-"})) << "blanks count";
}

TEST_F(PlantillasDialog, EveryWayOfClosingHandsBackTheTrimmedText) {
  const struct {
    const char* name;
    const char* typed;  // nullptr: the first code as selected
    std::function<void(app::TPlantillas&, QComboBox&)> close;
    std::string result;
  } cases[] = {
      {"Continuar", nullptr,
       [](app::TPlantillas& d, QComboBox&) { d.findChild<QPushButton*>("BitBtnContinuar")->click(); },
       "M1"},
      {"close box", nullptr, [](app::TPlantillas& d, QComboBox&) { d.close(); }, "M1"},
      {"Escape", "  T1 ", [](app::TPlantillas& d, QComboBox&) { QTest::keyClick(&d, Qt::Key_Escape); },
       "T1"},
      {"Enter in the combo", " T1",
       [](app::TPlantillas&, QComboBox& c) { QTest::keyClick(c.lineEdit(), Qt::Key_Return); }, "T1"},
  };
  for (const auto& c : cases) {
    Open(Document(kTemplates, kSlots));
    if (c.typed != nullptr) Type(QString::fromUtf8(c.typed));
    c.close(*dialog, *combo);
    EXPECT_FALSE(dialog->isVisible()) << c.name;
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
    EXPECT_EQ(dialog->PlantillaElegida(), c.result) << c.name;
    EXPECT_EQ(combo->count(), 3) << c.name << ": a typed code is not added to the list";
  }
}

// A code the file does not hold would import no slots and no period: the dialog says which codes
// there are and stays open, however the person tries to close it.
TEST_F(PlantillasDialog, ACodeThatNamesNoTemplateIsRefusedAndTheDialogStaysOpen) {
  const std::function<void(app::TPlantillas&, QComboBox&)> closings[] = {
      [](app::TPlantillas& d, QComboBox&) { d.findChild<QPushButton*>("BitBtnContinuar")->click(); },
      [](app::TPlantillas& d, QComboBox&) { d.close(); },
      [](app::TPlantillas&, QComboBox& c) { QTest::keyClick(c.lineEdit(), Qt::Key_Return); },
  };
  for (const char* typed : {"ZZ", "", "m1"}) {
    for (const auto& close : closings) {
      Open(Document(kTemplates, kSlots));
      Type(QString::fromUtf8(typed));
      ModalScript person;
      person.Then(PressOk());
      close(*dialog, *combo);
      ASSERT_EQ(person.Shown().size(), 1u) << typed;
      EXPECT_EQ(person.Shown()[0].text.toStdString(),
                std::string("No hay ninguna jornada escolar con el código '") + typed +
                    "'. Jornadas del archivo: M1, T1.");
      EXPECT_TRUE(dialog->isVisible()) << typed;
      EXPECT_EQ(dialog->PlantillaElegida(), "") << typed;
    }
  }
  Type("T1 ");
  dialog->close();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->PlantillaElegida(), "T1");
}

TEST_F(PlantillasDialog, ASingleSlotRecordNeverFillsTheList) {
  Open(Document(kTemplates, Record({"1", "08:00", "480", "540", " M1 "})));
  EXPECT_EQ(Labels(), QStringList({"Mañana", "01/09/2026", "30/06/2027"}));
  EXPECT_TRUE(Slots().isEmpty());
}

TEST_F(PlantillasDialog, AFileThatIsGoneShowsNothingAndTakesTheTypedText) {
  choice = std::make_unique<TemplateChoice>(dir / "ninguno.xml");
  dialog = std::make_unique<app::TPlantillas>(*choice);
  dialog->show();
  combo = dialog->findChild<QComboBox*>("ComboBoxPlantilla");
  slot_list = dialog->findChild<QListWidget*>("ListBox1");
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(Labels(), QStringList({"-", "-", "-"}));
  Type(" 9 ");
  dialog->close();
  EXPECT_EQ(dialog->PlantillaElegida(), "9");
}

}  // namespace
}  // namespace tha::test
