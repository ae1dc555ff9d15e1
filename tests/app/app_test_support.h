// What the desktop program's tests share: a person who answers the modal windows as they come,
// a host window that the tests control, and a main window over scratch directories.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QMessageBox>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/embedding.h"
#include "app/main_form.h"
#include "desktop/layout.h"
#include "support/test_support.h"

namespace tha::test {

// A modal window as the person saw it.
struct Seen {
  QString kind;   // "file", "message", "template" or "other"
  QString title;
  QString text;     // the message's text; for the file dialog, the file name offered
  QString summary;  // the message's text beneath its own, a finished run's summary
  QString details;  // the message's details; for the file dialog, its directory
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // a message's buttons, by their captions
  bool arrow_cursor = false;  // the ordinary pointer, not the hourglass, while it was open
};

// Answers the modal windows, one answer per window in the order they open. A window that comes
// after the last answer is recorded and closed, so that a wrong run cannot hang the test.
class ModalScript : public QObject {
 public:
  using Answer = std::function<void(QWidget* modal)>;

  ModalScript();
  ModalScript& Then(Answer answer);

  const std::vector<Seen>& Shown() const { return shown_; }
  QStringList Texts() const;  // the text of every window shown, in order
  bool Finished() const { return answers_.empty(); }

 private:
  void Poll();

  QTimer timer_;
  std::deque<Answer> answers_;
  std::vector<Seen> shown_;
};

// Answers.
ModalScript::Answer ChooseFile(const std::filesystem::path& file);
ModalScript::Answer Cancel();   // Escape
ModalScript::Answer PressOk();  // the OK button of a message, "Continuar" of the template dialog

// The host window of the embedded mode, without a real one.
class TestHost : public app::HostWindow {
 public:
  explicit TestHost(QSize size) : size_(size) {}
  QSize Size() const override { return size_; }
  void AdoptDialog(QWidget*) override { ++adopted; }
  int adopted = 0;

 private:
  QSize size_;
};

// Scratch working and program directories (the program's with the example level table unless
// told otherwise), and the main window over them.
class FormFixture {
 public:
  explicit FormFixture(bool with_nivelex = true);

  // Creates the window with these parameters; with two, a valid parameter 2 embeds it in a
  // TestHost of 700 by 300 and `embedded_id` receives the id.
  std::unique_ptr<app::TMForm> MakeForm(const QStringList& parameters);

  std::filesystem::path IniFile() const { return program.path() / "Horadex.ini"; }
  // The example school's exchange file, copied into a scratch folder of its own.
  std::filesystem::path ExampleFile();

  ScratchDir work;
  ScratchDir program;
  ScratchDir exchange;
  TestHost* host = nullptr;  // the last host created, owned by its window
  std::int64_t embedded_id = -1;
};

// Writes a SOLUC with one lesson of the first teacher and the first assignment, as the timetable
// product would after a solve.
void WriteSoluc(const std::filesystem::path& work_directory);

std::filesystem::path ExampleDirectory();

// Checks that `window` holds every control of `layout` as the table gives it: its kind, panel,
// place, text (as first shown), font and colours.
void ExpectLaidOutAs(QWidget* window, const desktop::WindowLayout& layout);

// The application's visible top-level windows and help windows may linger between tests.
void CloseStrayWindows();

}  // namespace tha::test
