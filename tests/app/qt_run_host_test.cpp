// The Qt answers to a run's questions: the file dialog, the hourglass, and a host that is gone.
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/qt_run_host.h"

namespace tha::test {
namespace {

TEST(QtRunHost, FileDialogIsArchivoXmlForXmlFiles) {
  ScratchDir dir;
  WriteFile(dir / "centro.xml", "<SERVICIO/>");
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  QString title, filter, suffix;
  bool native = true;
  person.Then([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    filter = dialog->nameFilters().join('|');
    suffix = dialog->defaultSuffix();
    native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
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

  person.Then(Cancel());
  EXPECT_EQ(host.ChooseExchangeFile((dir / "centro.xml").string()), std::nullopt);
}

TEST(QtRunHost, HourglassGivesWayToDialogsAndEndsWithTheRun) {
  QWidget owner;
  app::QtRunHost host(&owner);
  ModalScript person;
  person.Then(PressOk());
  {
    BusyScope busy(host);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.ShowMessage("Aviso", "");
    EXPECT_TRUE(person.Shown().at(0).arrow_cursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A run that left the hourglass on (twice) gets the ordinary pointer back.
  host.SetBusy(true);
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
  person.Then([&](QWidget*) { host.Dismiss(); });
  EXPECT_EQ(host.ChooseExchangeFile(""), std::nullopt);
  host.ShowMessage("No existe archivo", "");
  host.ShowError("Error");
  EXPECT_EQ(host.ChooseExchangeFile(""), std::nullopt);
  EXPECT_EQ(person.Shown().size(), 1u);
}

}  // namespace
}  // namespace tha::test
