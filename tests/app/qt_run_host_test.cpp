// The Qt answers to a run's questions: the file dialog, the hourglass, and a host that is gone.
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/qt_run_host.h"

namespace tha::test {
namespace {

// The script runs while ChooseExchangeFile is still waiting on its dialog, so it copies the
// dialog's properties into locals; they are checked once the call has returned.
TEST(QtRunHost, FileDialogIsArchivoXmlForXmlFiles) {
  ScratchDir dir;
  WriteFile(dir / "centro.xml", "<SERVICIO/>");
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  QString title, filter, suffix;
  // Starts as true so that the check below holds only if the script ran and found the option set.
  bool native = true;
  person.Then([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // A failed ASSERT in here leaves only the lambda, not the test.
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    filter = dialog->nameFilters().join('|');
    suffix = dialog->defaultSuffix();
    native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    // ChooseFile makes a step, which is called at once on this same dialog. The name has no
    // extension, so the path returned shows whether the suffix was added.
    ChooseFile(dir / "otro")(modal);
  });
  const auto chosen = host.ChooseExchangeFile((dir / "centro.xml").string());
  EXPECT_EQ(title, "Archivo XML");
  EXPECT_EQ(filter, "*.xml");
  EXPECT_EQ(suffix, "xml");
  EXPECT_FALSE(native);
  // The file chosen last is offered; a name typed without extension gets ".xml", and a name of
  // no file is handed to the run, which reports it.
  ASSERT_EQ(person.Shown().size(), 1u);
  EXPECT_EQ(person.Shown()[0].text, "centro.xml");
  EXPECT_EQ(person.Shown()[0].details.toStdString(), dir.path().string());
  EXPECT_EQ(chosen, (dir / "otro.xml").string());

  // The same script takes a further step for the second dialog. Cancelling gives no path at all,
  // not the file that was offered.
  person.Then(Cancel());
  EXPECT_EQ(host.ChooseExchangeFile((dir / "centro.xml").string()), std::nullopt);
}

// Qt's own texts in the file dialog speak Spanish, and its list's column headers are not cut.
TEST(QtRunHost, FileDialogSpeaksSpanishWithReadableColumns) {
  ScratchDir dir;
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  QStringList texts;
  QStringList cut_headers;
  person.Then([&](QWidget* modal) {
    for (const QLabel* label : modal->findChildren<QLabel*>()) texts << label->text();
    for (const QPushButton* button : modal->findChildren<QPushButton*>()) texts << button->text();
    if (const auto* view = modal->findChild<QTreeView*>()) {
      const QHeaderView* header = view->header();
      for (int column = 0; column < header->count(); ++column) {
        // A hidden section has size 0 and would be listed as cut.
        if (header->isSectionHidden(column)) continue;
        const QString caption =
            view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        texts << caption;
        // Only the caption's own width counts: one that needs 60 pixels in a section of 50 is
        // listed as cut.
        const int needed = QFontMetrics(header->font()).horizontalAdvance(caption);
        if (header->sectionSize(column) < needed) cut_headers << caption;
      }
    }
    Cancel()(modal);
  });
  host.ChooseExchangeFile((dir / "centro.xml").string());
  const QString all = texts.join('|');
  // The Spanish words are looked for anywhere in the joined texts, so "Nombre" is also found
  // inside a longer label.
  for (const char* spanish : {"Abrir", "Cancelar", "Nombre", "Tamaño"}) {
    EXPECT_TRUE(all.contains(QString::fromUtf8(spanish))) << spanish << " in " << all.toStdString();
  }
  // The English texts must match a whole entry of the list: a search in the joined string would
  // find "Cancel" inside "Cancelar" and fail.
  for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel",
                              "Name", "Size", "Type", "Date Modified"}) {
    EXPECT_FALSE(texts.contains(QString::fromUtf8(english))) << english << " in " << all.toStdString();
  }
  EXPECT_TRUE(cut_headers.isEmpty()) << cut_headers.join(", ").toStdString();
}

// A finished run's report opens in an area that can be made large enough to read and scrolls.
TEST(QtRunHost, TheReportOpensInAResizableScrollingArea) {
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  QSize report_minimum;
  bool box_resizable = false;
  bool scrolls = false;
  person.Then([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // The button that opens the details is found by its role, so the test does not depend on its
    // caption.
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
    }
    // Pending events are handled before measuring, so that the sizes and the scroll range are
    // those of the opened area.
    QApplication::processEvents();
    const auto* report = box->findChild<QTextEdit*>();
    ASSERT_NE(report, nullptr);
    report_minimum = report->minimumSize();
    // A box of fixed size has its maximum equal to its minimum; limits above 2000 pixels both ways
    // show that it can grow.
    box_resizable = box->maximumWidth() > 2000 && box->maximumHeight() > 2000;
    // The maximum is above 0 only when the text is taller than the visible area.
    scrolls = report->verticalScrollBar()->maximum() > 0;
    box->button(QMessageBox::Ok)->click();
  });
  std::string report;
  // The 200 lines, from "aviso 0" to "aviso 199", are there to overflow the area.
  for (int line = 0; line < 200; ++line) report += "  - aviso " + std::to_string(line) + "\n";
  host.ShowMessage({"Proceso finalizado", "Resumen.", report});
  ASSERT_EQ(person.Shown().size(), 1u);
  EXPECT_EQ(person.Shown()[0].summary, "Resumen.");
  EXPECT_GE(report_minimum.width(), 480);
  EXPECT_GE(report_minimum.height(), 240);
  EXPECT_TRUE(box_resizable);
  EXPECT_TRUE(scrolls);
}

TEST(QtRunHost, HourglassGivesWayToDialogsAndEndsWithTheRun) {
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  person.Then(PressOk());
  {
    // The hourglass lasts as long as this object, so the block must close before the pointer is
    // checked again.
    BusyScope busy(host);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.ShowMessage({"Aviso"});
    EXPECT_TRUE(person.Shown().at(0).arrow_cursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A run that left the hourglass on (twice) gets the ordinary pointer back.
  host.SetBusy(true);
  // Qt keeps override cursors on a stack; however the host counts the two calls, ClearBusy must
  // leave none behind.
  host.SetBusy(true);
  host.ClearBusy();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  host.SetBusy(false);  // one too many is harmless
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtRunHost, AGoneHostClosesTheDialogAndAsksNothingMore) {
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  // The step neither accepts nor cancels the dialog, so the call below can return only because
  // Dismiss ended it.
  person.Then([&](QWidget*) { host.Dismiss(); });
  EXPECT_EQ(host.ChooseExchangeFile(""), std::nullopt);
  // No steps are left in the script, and the count at the end stays at the one dialog shown before
  // Dismiss.
  host.ShowMessage({"No existe archivo"});
  host.ShowError("Error");
  EXPECT_EQ(host.ChooseExchangeFile(""), std::nullopt);
  EXPECT_EQ(person.Shown().size(), 1u);
}

}  // namespace
}  // namespace tha::test
