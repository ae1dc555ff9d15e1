// TMForm: the program's one main window. It starts the two runs, from its buttons or from the
// command line, and in the embedded mode lives inside the host's window and leaves the outcome
// in "Horadex.ini".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QStringList>
#include <QWidget>

#include "app/embedding.h"
#include "app/qt_run_host.h"
#include "desktop/command_line.h"
#include "desktop/ini_file.h"
#include "desktop/run_result.h"
#include "run/run_host.h"

class QLabel;
class QPushButton;

namespace tha::app {

class GradientPanel;

// What the window is created with.
struct Startup {
  QStringList parameters;   // the command line's parameters, the program's name excluded
  RunContext context;       // the working and program directories; `archivo_xml` empty
  EmbedFunction embed = EmbedInNativeWindow;
};

class TMForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMForm(Startup startup, QWidget* parent = nullptr);
  ~TMForm() override;

  // 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist (embedded).
  std::int32_t RunResult() const { return run_result_; }
  bool EmbeddedMode() const { return embedded_mode_; }
  // Window creation found that the program cannot go on (a host id that names no window): the
  // person has been told, and the program ends without showing the window.
  bool Abandoned() const { return abandoned_; }
  const RunContext& Context() const { return context_; }
  QtRunHost& Host() { return host_; }

  void BExportarClick();  // the import from the platform
  void BImportarClick();  // the export to the platform
  void Button1Click();    // the help's contents

 signals:
  // The window has closed for good; the program ends.
  void Ended();

 protected:
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void FormCreate();
  void FormShow();
  bool FormClose();
  void Run(const std::function<RunOutcome()>& run);
  void HostDestroyed();
  std::function<void(QWidget*)> DialogPreparation();
  QWidget* HelpOwner();

  QStringList parameters_;
  RunContext context_;
  EmbedFunction embed_;
  QtRunHost host_;
  std::unique_ptr<HostWindow> host_window_;
  std::int32_t run_result_ = 0;
  bool embedded_mode_ = false;
  bool abandoned_ = false;
  bool running_ = false;
  bool host_gone_ = false;
  bool closed_ = false;
  bool showing_ = false;

  GradientPanel* Draw3D2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* BExportar = nullptr;
  GradientPanel* Draw3D3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* BImportar = nullptr;
  GradientPanel* Draw3D1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* BClose = nullptr;
  QLabel* Label1 = nullptr;
};

}  // namespace tha::app
