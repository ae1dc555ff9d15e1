// Both runs driven through the window as a person drives them, in the ordinary and in the
// embedded mode: messages, the outcome, the INI file and the end of the program.
#include <filesystem>

#include <QApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "dbase/dbase.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

// The tests compare these texts whole, so a change of accent, case or spacing in the program must
// be made here too.
const QString kNoExiste = "No existe archivo";
const QString kSinNivelex = "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale TRANSHORADEXAULEXA";
const QString kFinalizado = "Proceso finalizado";

// Finds the button by its object name, which must exist because the pointer is not checked. The
// run a button starts is over when this returns, dialogs included, so the script must be filled
// beforehand.
void Click(app::TMForm& form, const char* button) {
  form.findChild<QPushButton*>(button)->click();
}

TEST(OrdinaryRuns, BothDirectionsShareTheFileChosenLast) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  // Listens from before the window is shown, so the count at the end covers both runs as well as
  // the close.
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  form->show();

  ModalScript person;
  // A first cancelled dialog finds no file: nothing else happens.
  person.Then(Cancel()).Then(PressOk());
  // BExportar starts the import, which writes the tables, and BImportar starts the export, which
  // writes the XML file.
  Click(*form, "BExportar");
  // The import: the example school has two templates, so the dialog asks; the first stands.
  person.Then(ChooseFile(fixture.ExampleFile())).Then(PressOk()).Then(PressOk());
  Click(*form, "BExportar");
  ASSERT_TRUE(person.Finished()) << person.Texts().join('|').toStdString();
  // Shown() keeps growing over the runs: file dialog and message from the cancelled one, then file
  // dialog, template dialog and final message from the import, 2 + 3 = 5.
  ASSERT_EQ(person.Shown().size(), 5u);
  EXPECT_EQ(person.Shown()[1].text, kNoExiste);
  EXPECT_EQ(person.Shown()[3].kind, "template");
  EXPECT_TRUE(person.Shown()[3].arrow_cursor) << "the hourglass hides the template dialog";
  EXPECT_EQ(person.Shown()[4].text, kFinalizado);
  EXPECT_EQ(person.Shown()[4].title, "TransHoradexAulexa");
  EXPECT_EQ(person.Shown()[4].icon, QMessageBox::NoIcon);
  EXPECT_FALSE(person.Shown()[4].details.isEmpty()) << "the report is offered as details";
  // Beneath the message, what the import did at a glance.
  EXPECT_TRUE(person.Shown()[4].summary.startsWith(
      QString::fromStdString("Tablas escritas en " + fs::absolute(fixture.work.path()).string() + ": ")))
      << person.Shown()[4].summary.toStdString();
  // Then what changed and the warnings grouped by kind, a line each.
  EXPECT_TRUE(person.Shown()[4].summary.contains(
      QRegularExpression(": [1-9][0-9]* filas; [0-9]+ avisos?\\.(\n[^\n]+)*$")))
      << person.Shown()[4].summary.toStdString();
  // The details button comes with the report; the plain message checked next has only the one
  // button.
  EXPECT_EQ(person.Shown()[4].buttons, QStringList({"Aceptar", "Mostrar detalles"}));
  EXPECT_EQ(person.Shown()[1].buttons, QStringList({"Aceptar"}));
  EXPECT_EQ(form->RunResult(), 1);
  EXPECT_TRUE(fs::exists(fixture.work.path() / "ASIGNOMT.DBF"));
  EXPECT_TRUE(fs::exists(fixture.work.path() / "PERIODOS.DBF"));

  // The export, with its dialog cancelled, works on the file the import chose, which the dialog
  // offers.
  WriteSoluc(fixture.work.path());
  // Cancelling ended the very first run with "No existe archivo"; here a file has already been
  // chosen, so the export goes ahead with it.
  person.Then(Cancel()).Then(PressOk());
  Click(*form, "BImportar");
  // The five dialogs from before plus the export's file dialog and final message.
  ASSERT_EQ(person.Shown().size(), 7u);
  EXPECT_EQ(person.Shown()[5].text, "centro-ejemplo.xml");
  EXPECT_EQ(person.Shown()[5].details.toStdString(), fixture.exchange.path().string());
  EXPECT_EQ(person.Shown()[6].text, kFinalizado);
  EXPECT_TRUE(person.Shown()[6].summary.startsWith(QString::fromStdString(
      "Archivo escrito: " +
      fs::absolute(fixture.exchange.path() / "ResultadoHoradexcentro-ejemplo.xml").string() + "\n")))
      << person.Shown()[6].summary.toStdString();
  // Both counts must be above zero, while the warnings may be none. "3 profesores, 12 actividades;
  // 1 aviso." on a line of its own matches, and so do indented warning lines after it; "0
  // profesores" does not.
  EXPECT_TRUE(person.Shown()[6].summary.contains(
      QRegularExpression("\n[1-9][0-9]* profesor(es)?, [1-9][0-9]* actividad(es)?; "
                         "[0-9]+ avisos?\\.(\n  - [^\n]+)*$")))
      << person.Shown()[6].summary.toStdString();
  // The output goes beside the input, with "ResultadoHoradex" put before the input's full name.
  EXPECT_TRUE(fs::exists(fixture.exchange.path() / "ResultadoHoradexcentro-ejemplo.xml"));

  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass outlived the runs";
  EXPECT_TRUE(form->isVisible());
  form->close();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(fs::exists(fixture.IniFile())) << "only the embedded mode writes the INI file";
}

TEST(OrdinaryRuns, AnErrorIsShownAndTheWindowGoesOn) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  form->show();
  ModalScript person;
  // No working tables: the export fails on its first table.
  person.Then(ChooseFile(fixture.ExampleFile())).Then(PressOk());
  Click(*form, "BImportar");
  ASSERT_EQ(person.Shown().size(), 2u);
  const Seen& error = person.Shown()[1];
  // A failure has the critical icon, whereas a finished run's message has none.
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.title, "TransHoradexAulexa");
  EXPECT_TRUE(error.arrow_cursor);
  // The hourglass must also come off when a run ends in an error.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A failed run leaves the result at 0, as against 1 for a completed one and -1 for a cancelled
  // one.
  EXPECT_EQ(form->RunResult(), 0);
  EXPECT_TRUE(form->isVisible());
  form->close();
}

TEST(EmbeddedRuns, ACancelledDialogEndsTheProgramWithMinusOne) {
  FormFixture fixture;
  // A section that is already there, to show that writing the result keeps what the INI file held
  // and adds its own section after it.
  test::WriteFile(fixture.IniFile(), "[Horadex]\r\nA=1\r\n");
  auto form = fixture.MakeForm({"exportar", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  ModalScript person;
  // The steps are queued before show(), because in this mode show() itself carries out the run.
  person.Then(Cancel()).Then(PressOk());
  form->show();
  // The file dialog's text is empty because no file has been chosen yet to offer.
  EXPECT_EQ(person.Texts(), QStringList({"", kNoExiste}));
  EXPECT_EQ(form->RunResult(), -1);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form->isVisible()) << "the window is never drawn";
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Horadex]\r\nA=1\r\n[Transformadores]\r\nTransformado=-1\r\n");
  // One adoption for the file dialog and one for the message.
  EXPECT_EQ(fixture.host->adopted, 2) << "dialogs stay above the host";
}

TEST(EmbeddedRuns, ACompletedImportEndsTheProgramWithOne) {
  FormFixture fixture;
  auto form = fixture.MakeForm({"exportar", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  ModalScript person;
  person.Then(ChooseFile(fixture.ExampleFile()))
      .Then([](QWidget* dialog) {
        // The afternoon template, picked from the list.
        auto* combo = dialog->findChild<QComboBox*>("ComboBoxPlantilla");
        // Without the combo the dialog is cancelled, so the test fails at its checks instead of
        // waiting on an open dialog.
        if (combo == nullptr) return Cancel()(dialog);
        combo->setCurrentIndex(1);
        PressOk()(dialog);
      })
      .Then(PressOk());
  form->show();
  ASSERT_EQ(person.Shown().size(), 3u);
  EXPECT_EQ(person.Shown()[2].text, kFinalizado);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form->isVisible());
  // With no INI file beforehand, the new one holds just this section.
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Transformadores]\r\nTransformado=1\r\n");
  dbase::Table periodos(fixture.work.path(), "PERIODOS.DBF");
  periodos.Open(dbase::OpenMode::kShared);
  periodos.First();
  // The code of the second template in the first record shows that the choice in the dialog
  // reached the tables.
  EXPECT_EQ(periodos.AsText("CJORNADA"), "302");
}

TEST(EmbeddedRuns, AStoppedRunLeavesTheWindowOpenAndSalirWritesZero) {
  FormFixture fixture(/*with_nivelex=*/false);
  auto form = fixture.MakeForm({"exportar", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  ModalScript person;
  person.Then(ChooseFile(fixture.ExampleFile())).Then(PressOk());
  form->show();
  EXPECT_EQ(person.Texts(), QStringList({"", kSinNivelex}));
  // A cancelled or completed run ends the program, but one stopped by the missing level table
  // leaves the window up for the person to close.
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->size(), QSize(700, 300)) << "the window fills its host";
  // The result is written when the program ends, not when the run stops.
  EXPECT_FALSE(fs::exists(fixture.IniFile()));

  Click(*form, "BClose");
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST(EmbeddedRuns, AnIniFileThatCannotBeWrittenKeepsTheWindowOpen) {
  FormFixture fixture;
  // With this order show() starts no run, so the only dialog is the one the close brings up.
  auto form = fixture.MakeForm({"sin orden", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  form->show();
  // A directory with the INI file's name makes the write fail.
  fs::create_directory(fixture.IniFile());

  ModalScript person;
  person.Then(PressOk());
  Click(*form, "BClose");
  ASSERT_EQ(person.Shown().size(), 1u);
  EXPECT_EQ(person.Shown()[0].text.toStdString(),
            "Unable to write to " + fixture.IniFile().string() + ".");
  EXPECT_EQ(person.Shown()[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(form->isVisible());
  // The end is announced only after the INI file has been written, so a failed write leaves the
  // program running.
  EXPECT_EQ(ended.count(), 0);

  // A later close tries again.
  fs::remove(fixture.IniFile());
  Click(*form, "BClose");
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST(EmbeddedRuns, TheWindowFollowsTheHostAndEndsWithIt) {
  FormFixture fixture;
  auto form = fixture.MakeForm({"sin orden", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  form->show();
  emit fixture.host->Resized(QSize(800, 500));
  EXPECT_EQ(form->size(), QSize(800, 500));
  // In a window of 800 by 500, Draw3D1 reaches x = 801 and y = 168 + 331 = 499; Draw3D3 starts at
  // 316 and also ends at 316 + 485 = 801.
  EXPECT_EQ(form->findChild<QWidget*>("Draw3D1")->geometry(), QRect(0, 168, 801, 331));
  EXPECT_EQ(form->findChild<QWidget*>("Draw3D3")->geometry(), QRect(316, 0, 485, 169));
  EXPECT_EQ(form->findChild<QWidget*>("BClose")->geometry(), QRect(256, 32, 89, 25));

  // The host's end closes the program as the button does: no run has taken place, so the result
  // written is 0.
  emit fixture.host->Destroyed();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST(EmbeddedRuns, AHostDestroyedDuringARunEndsTheRunWithoutQuestions) {
  FormFixture fixture;
  auto form = fixture.MakeForm({"exportar", "5A"});
  QSignalSpy ended(form.get(), &app::TMForm::Ended);
  ModalScript person;
  TestHost* host = fixture.host;
  // The host goes while the file dialog is still open inside show(), so the run has yet to unwind
  // when the signal arrives.
  person.Then([host](QWidget*) { emit host->Destroyed(); });
  form->show();
  // The file dialog went with the host; "No existe archivo" is not shown to nobody.
  EXPECT_EQ(person.Shown().size(), 1u);
  // Both the host's end and the interrupted run lead to the end of the program, which must still
  // be announced just once.
  EXPECT_EQ(ended.count(), 1);
  // A run cut off at its file dialog counts as cancelled, hence -1 and not the 0 of a host that
  // goes with no run under way.
  EXPECT_EQ(ReadFile(fixture.IniFile()), "[Transformadores]\r\nTransformado=-1\r\n");
}

}  // namespace
}  // namespace tha::test
