// TMForm: the program's one main window. It starts the two runs, from its buttons or from the
// command line, and in the embedded mode lives inside the host's window and leaves the outcome
// in "Horadex.ini". What it decides is desktop::MainFormModel's; the window makes the widgets
// and passes its events there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QStringList>
#include <QWidget>

#include "app/embedding.h"
#include "app/qt_run_host.h"
#include "desktop/main_form.h"
#include "run/run_host.h"

class QPushButton;

namespace tha::app {

// What the window is created with.
struct Startup {
  QStringList parameters;   // the command line's parameters, the program's name excluded
  RunContext context;       // the working and program directories; `archivo_xml` empty
  EmbedFunction embed = EmbedInNativeWindow;
};

class TMForm : public QWidget, private desktop::MainFormView {
  Q_OBJECT

 public:
  explicit TMForm(Startup startup, QWidget* parent = nullptr);
  ~TMForm() override;

  // 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist (embedded).
  std::int32_t RunResult() const { return model_.RunResult(); }
  bool EmbeddedMode() const { return model_.EmbeddedMode(); }
  // Window creation found that the program cannot go on (a host id that names no window): the
  // person has been told, and the program ends without showing the window.
  bool Abandoned() const { return model_.Abandoned(); }
  const RunContext& Context() const { return context_; }
  QtRunHost& Host() { return host_; }

  void BExportarClick() { model_.BExportarClick(); }  // the import from the platform
  void BImportarClick() { model_.BImportarClick(); }  // the export to the platform
  void Button1Click();                                 // the help's contents

 signals:
  // The window has closed for good; the program ends.
  void Ended();

 protected:
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // desktop::MainFormView
  bool EmbedIn(std::uint32_t handle) override;
  RunOutcome RunImport() override;
  RunOutcome RunExport() override;
  void ShowError(const std::string& text) override { host_.ShowError(text); }
  void ClearBusy() override { host_.ClearBusy(); }
  void DismissDialogs() override { host_.Dismiss(); }
  void Close() override { close(); }

  std::function<void(QWidget*)> DialogPreparation();
  QWidget* HelpOwner();

  RunContext context_;
  EmbedFunction embed_;
  QtRunHost host_;
  desktop::MainFormModel model_;
  std::unique_ptr<HostWindow> host_window_;
  bool showing_ = false;

  QWidget* Draw3D3 = nullptr;
  QWidget* Draw3D1 = nullptr;
};

}  // namespace tha::app
