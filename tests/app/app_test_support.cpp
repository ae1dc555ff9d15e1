/*
 * Answers modal windows while the code that opened them is still blocked, builds a main window
 * over scratch directories, and compares a window's controls with a layout table. A ModalScript
 * polls from a timer, which keeps firing inside the event loop a modal window runs; each new
 * window is recorded, then handed to the next queued answer, so answers must be queued before
 * their windows open. FormFixture supplies the directories and a host in place of the real
 * embedding, and must outlive the forms it makes. WriteSoluc works on tables that already lie in
 * the working directory.
 */
#include "app/app_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/plantillas_dialog.h"
#include "app/widgets.h"
#include "dbase/dbase.h"

namespace tha::test {

namespace fs = std::filesystem;

// The slot runs only while events are processed, which a modal window's own loop does even though
// the test is waiting for that window to close.
ModalScript::ModalScript() {
  connect(&timer_, &QTimer::timeout, this, &ModalScript::Poll);
  timer_.start(10);
}

// Returns the script itself so that answers can be chained; more can be added later, after earlier
// windows have been answered.
ModalScript& ModalScript::Then(Answer answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

// Windows of kind "template" and "other" contribute an empty string, so the positions match those
// in Shown().
QStringList ModalScript::Texts() const {
  QStringList texts;
  for (const Seen& seen : shown_) texts << seen.text;
  return texts;
}

// Handles at most one window per tick. The mark goes on before the answer runs, so a window still
// open at a later tick is neither recorded nor answered twice; one that is not yet visible waits
// for a later tick.
void ModalScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || modal->property("tha_answered").toBool()) return;
  modal->setProperty("tha_answered", true);

  Seen seen;
  seen.title = modal->windowTitle();
  // Without an override cursor this stays false, even if the pointer is an arrow: it is true only
  // when an arrow has been set over the whole application.
  seen.arrow_cursor = QApplication::overrideCursor() != nullptr &&
                      QApplication::overrideCursor()->shape() == Qt::ArrowCursor;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.kind = "message";
    seen.text = box->text();
    seen.summary = box->informativeText();
    seen.details = box->detailedText();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    seen.kind = "file";
    // The field is a child of Qt's own file dialog; if it is not found, the text stays empty.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      seen.text = name->text();
    }
    seen.details = dialog->directory().absolutePath();
  } else if (qobject_cast<app::TPlantillas*>(modal) != nullptr) {
    seen.kind = "template";
  } else {
    seen.kind = "other";
  }
  // Recorded before the answer runs, since the answer may close the window.
  shown_.push_back(seen);

  // With no answers left the window gets Escape. Otherwise the answer leaves the queue before it
  // runs, so Finished() is already true during the last one.
  Answer answer = answers_.empty() ? Cancel() : std::move(answers_.front());
  if (!answers_.empty()) answers_.pop_front();
  answer(modal);
}

// The path is captured by value because the answer runs long after this call has returned. A
// failed ASSERT leaves only the lambda.
ModalScript::Answer ChooseFile(const fs::path& file) {
  return [file](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr) << "expected the file dialog, got " << modal->windowTitle().toStdString();
    // A visible dialog ignores selectFile: the name is typed, as a person would.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // A person typing there has the focus in the name field, which drops the file the dialog
    // had selected; offscreen the field may lack the focus, so the selection is dropped here.
    if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
      list->selectionModel()->clearSelection();
    }
    name->setText(QString::fromStdString(file.string()));
    QTest::keyClick(name, Qt::Key_Return);
  };
}

// The key goes to the window itself, so the same answer serves dialogs and messages; a message box
// with a single button takes Escape as that button.
ModalScript::Answer Cancel() {
  return [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
}

// A message box must carry the standard OK button, as button() gives null for one it lacks. On an
// unexpected window the failure is noted and the window closed, so that its loop ends and the test
// can go on.
ModalScript::Answer PressOk() {
  return [](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->button(QMessageBox::Ok)->click();
    } else if (auto* continuar = modal->findChild<QPushButton*>(QStringLiteral("BitBtnContinuar"))) {
      continuar->click();
    } else {
      ADD_FAILURE() << "no OK button on " << modal->windowTitle().toStdString();
      modal->close();
    }
  };
}

// Without the recursive option, copy takes the files directly in the help folder but not its
// subfolders.
FormFixture::FormFixture(bool with_nivelex) {
  if (with_nivelex) fs::copy_file(ExampleDirectory() / "NIVELEX.DBF", program.path() / "NIVELEX.DBF");
  fs::copy(SourceDir() / "app" / "help", program.path() / "help");
}

std::unique_ptr<app::TMForm> FormFixture::MakeForm(const QStringList& parameters) {
  app::Startup startup;
  startup.parameters = parameters;
  startup.context.working_directory = work.path();
  startup.context.program_directory = program.path();
  // Called only if the form asks to be embedded. The id has 32 bits and embedded_id has 64, so -1
  // still means "not embedded": "1A2B" gives 6699.
  startup.embed = [this](QWidget*, std::uint32_t id, QString*) {
    embedded_id = id;
    auto made = std::make_unique<TestHost>(QSize(700, 300));
    // The plain pointer is taken before ownership passes to the caller; it is valid only as long
    // as that owner keeps the host.
    host = made.get();
    return made;
  };
  return std::make_unique<app::TMForm>(std::move(startup));
}

// Copies on the first call only: later calls return the same file with whatever the test has
// changed in it.
fs::path FormFixture::ExampleFile() {
  const fs::path copy = exchange.path() / "centro-ejemplo.xml";
  if (!fs::exists(copy)) fs::copy_file(ExampleDirectory() / "centro-ejemplo.xml", copy);
  return copy;
}

// PROFT and ASIGT must exist and hold a row, because the lesson takes its teacher, subject and
// group from their first rows and so refers to entries that exist.
void WriteSoluc(const fs::path& work_directory) {
  using dbase::FieldKind;
  dbase::Table proft(work_directory, "PROFT.DBF");
  proft.Open(dbase::OpenMode::kShared);
  proft.First();
  const std::string teacher = proft.AsText("ABREV");
  proft.Close();
  dbase::Table asigt(work_directory, "ASIGT.DBF");
  asigt.Open(dbase::OpenMode::kShared);
  asigt.First();
  const std::string subject = asigt.AsText("CASIG");
  const std::string unit = asigt.AsText("CGRUP");
  asigt.Close();

  dbase::CreateTable(work_directory, "SOLUC",
                     {{"PROF", FieldKind::kText, 4},
                      {"DIA", FieldKind::kInteger},
                      {"HORA", FieldKind::kInteger},
                      {"ASIG", FieldKind::kText, 4},
                      {"CODGRUPO", FieldKind::kText, 4},
                      {"TAREA", FieldKind::kText, 12},
                      {"AULA", FieldKind::kText, 4}});
  dbase::Table soluc(work_directory, "SOLUC.DBF");
  soluc.Open(dbase::OpenMode::kExclusive);
  soluc.Append();
  // The lesson is placed at day 1, hour 1; TAREA and AULA are not set.
  soluc.SetText("PROF", teacher);
  soluc.SetInteger("DIA", 1);
  soluc.SetInteger("HORA", 1);
  soluc.SetText("ASIG", subject);
  soluc.SetText("CODGRUPO", unit);
  soluc.Post();
  soluc.Close();
}

fs::path ExampleDirectory() { return SourceDir() / "examples"; }

// A missing control or one of the wrong class ends the whole check through ASSERT, while a
// differing property is reported and the comparison continues.
void ExpectLaidOutAs(QWidget* window, const desktop::WindowLayout& layout) {
  using desktop::ControlKind;
  for (const desktop::Control& c : layout.controls) {
    const std::string name(c.name);
    auto* widget = window->findChild<QWidget*>(QString::fromStdString(name));
    ASSERT_NE(widget, nullptr) << name;
    // An empty parent means the control sits directly on the window, whose object name must then
    // be the layout's name.
    const std::string parent(c.parent.empty() ? layout.name : c.parent);
    EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), parent) << name;
    // Geometry is relative to the parent widget, so a control on a panel is placed from the
    // panel's corner.
    EXPECT_EQ(widget->geometry(), QRect(c.place.x, c.place.y, c.place.width, c.place.height))
        << name;
    // This is the family asked for, not the font it resolves to, so a substituted font still
    // passes.
    EXPECT_EQ(widget->font().family().toStdString(), c.font.face) << name;
    EXPECT_EQ(widget->font().pointSize(), c.font.points) << name;
    EXPECT_EQ(widget->font().bold(), c.font.bold) << name;
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
      case ControlKind::kPanel: {
        auto* panel = qobject_cast<app::GradientPanel*>(widget);
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(panel->Top(), app::ToQColor(c.gradient[0])) << name;
        EXPECT_EQ(panel->Middle(), app::ToQColor(c.gradient[1])) << name;
        EXPECT_EQ(panel->Bottom(), app::ToQColor(c.gradient[2])) << name;
        break;
      }
      case ControlKind::kLabel: {
        auto* label = qobject_cast<QLabel*>(widget);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text) << name;
        EXPECT_EQ(label->wordWrap(), c.wrap) << name;
        // A label without a colour of its own in the table is not checked for one.
        if (c.colour) {
          EXPECT_EQ(label->palette().color(QPalette::WindowText), app::ToQColor(*c.colour))
              << name;
        }
        break;
      }
      case ControlKind::kButton: {
        auto* button = qobject_cast<QPushButton*>(widget);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), text) << name;
        EXPECT_EQ(button->isDefault(), c.default_button) << name;
        EXPECT_EQ(!button->icon().isNull(), c.check_mark) << name << ": the check mark";
        break;
      }
      case ControlKind::kComboBox: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(combo, nullptr) << name;
        EXPECT_TRUE(combo->isEditable()) << name;
        if (c.field) {
          EXPECT_EQ(combo->palette().color(QPalette::Base), app::ToQColor(*c.field)) << name;
        }
        break;
      }
      // EXPECT is enough here, as the pointer is not used afterwards.
      case ControlKind::kListBox:
        EXPECT_NE(qobject_cast<QListWidget*>(widget), nullptr) << name;
        break;
    }
  }
}

// The list is a copy, so closing windows does not disturb the loop.
void CloseStrayWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->close();
  }
}

}  // namespace tha::test
