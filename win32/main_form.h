// TMForm: the program's one main window. It starts the two runs, from its buttons or from the
// command line, and in the embedded mode lives inside the host's window and leaves the outcome
// in "Horadex.ini". What it decides is desktop::MainFormModel's; the window makes the controls
// and passes its messages there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "desktop/main_form.h"
#include "run/run_host.h"
#include "win32/embedding.h"
#include "win32/win32_run_host.h"
#include "win32/window.h"

namespace tha::win32 {

// What the window is created with.
struct Startup {
  std::vector<std::string> parameters;  // the command line's parameters (UTF-8), name excluded
  RunContext context;                   // the working and program directories
  EmbedKind embed_kind = EmbedKind::kChild;
};

class TMForm : public Window, private desktop::MainFormView {
 public:
  explicit TMForm(Startup startup);

  // 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist (embedded).
  std::int32_t RunResult() const { return model_.RunResult(); }
  bool EmbeddedMode() const { return model_.EmbeddedMode(); }
  // Window creation found that the program cannot go on (a handle that names no window): the
  // person has been told, and the program ends without showing the window.
  bool Abandoned() const { return model_.Abandoned(); }

  // The first showing: the run that the command line names comes before the window is drawn, so
  // its file dialog is the first thing the person sees, and a run that closes the window leaves
  // it unshown.
  void Show();

  // Takes the keys the window answers itself (F1) before the message is dispatched.
  bool PreTranslate(const MSG& message);

  void BExportarClick() { model_.BExportarClick(); }  // the import from the platform
  void BImportarClick() { model_.BImportarClick(); }  // the export to the platform
  void Button1Click();                                 // the help's contents
  void Close() override;  // "&Salir", the close box, the host, or a run in the embedded mode

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  // desktop::MainFormView
  bool EmbedIn(std::uint32_t handle) override;
  RunOutcome RunImport() override;
  RunOutcome RunExport() override;
  void ShowError(const std::string& text) override { host_.ShowError(text); }
  void ClearBusy() override { host_.ClearBusy(); }
  void DismissDialogs() override { host_.Dismiss(Handle()); }

  void Resized(int width, int height);
  HWND HelpOwner() const;

  RunContext context_;
  EmbedKind embed_kind_;
  Win32RunHost host_{nullptr};
  desktop::MainFormModel model_;
  std::unique_ptr<HostWindow> host_window_;

  HWND BExportar = nullptr;
  HWND Draw3D3 = nullptr;
  HWND Draw3D1 = nullptr;
};

}  // namespace tha::win32
