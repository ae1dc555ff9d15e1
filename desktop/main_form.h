// TMForm's behaviour without a toolkit: what window creation decides from the command line, the
// run the first showing starts, what follows a run, and what the close writes to "Horadex.ini".
// The Qt and the Win32 windows make the widgets, pass their events here and do what the model
// asks through MainFormView.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_host.h"

namespace tha::desktop {

// The window's side of the model: what only a toolkit can do.
class MainFormView {
 public:
  virtual ~MainFormView() = default;

  // Makes the window live in the host window `handle`: without border and caption, at the host's
  // size, following it, its dialogs above it. False when `handle` names no window the program can
  // live in; the person has then been told why.
  virtual bool EmbedIn(std::uint32_t handle) = 0;

  // The import from the platform and the export to the platform, through the window's run host.
  virtual RunOutcome RunImport() = 0;
  virtual RunOutcome RunExport() = 0;

  // The general error message, over the window (UTF-8 text).
  virtual void ShowError(const std::string& text) = 0;
  // Ends any hourglass a run left on.
  virtual void ClearBusy() = 0;
  // The host window is gone: the open dialogs close as if the person closed them, and every later
  // question of a run is answered at once.
  virtual void DismissDialogs() = 0;
  // Closes the window as "&Salir" does: the toolkit's close, which asks FormClose.
  virtual void Close() = 0;
};

class MainFormModel {
 public:
  // `parameters`: the command line's parameters (UTF-8), the program's name excluded.
  MainFormModel(std::vector<std::string> parameters, std::filesystem::path program_directory,
                MainFormView& view);

  // Window creation: with exactly two parameters, the second names the host window to live in.
  // A parameter that is no handle is reported and the window opens on its own; a handle that
  // names no window ends the program (Abandoned).
  void FormCreate();

  // The first showing, before the window is drawn: with exactly two parameters, the first names
  // the run to start ("importar" the export, "exportar" the import), so that its file dialog is
  // the first thing the person sees. A run that closes the window leaves it unshown (Closed).
  void FormShow();

  void BExportarClick();  // the import from the platform
  void BImportarClick();  // the export to the platform

  // The host window went away: a run under way ends first, with its questions answered at once,
  // and the window closes after it.
  void HostDestroyed();

  // A close was asked for (the close box, "&Salir", the host, the end of a run). True when the
  // window goes: in the embedded mode once the outcome is in "Horadex.ini", or when the host is
  // gone. The window stays while a run is under way, and when the file cannot be written (the
  // error is shown; a later close tries again).
  bool FormClose();

  // The window was destroyed without a close, with its host's window: the outcome is written all
  // the same, and nothing is shown.
  void Destroyed();

  // 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist (embedded).
  std::int32_t RunResult() const { return run_result_; }
  bool EmbeddedMode() const { return embedded_mode_; }
  // Creation found that the program cannot go on; it ends without showing the window.
  bool Abandoned() const { return abandoned_; }
  // The window has gone for good.
  bool Closed() const { return closed_; }
  // The window opens centred on the screen; inside its host it lies where the host puts it.
  bool CentredOnScreen() const { return !embedded_mode_; }

 private:
  void Run(RunOutcome (MainFormView::*run)());
  bool WriteOutcome();

  std::vector<std::string> parameters_;
  std::filesystem::path program_directory_;
  MainFormView& view_;
  std::int32_t run_result_ = 0;
  bool embedded_mode_ = false;
  bool abandoned_ = false;
  bool running_ = false;
  bool host_gone_ = false;
  bool closed_ = false;
};

// The message for a host handle that names no window (UTF-8).
std::string NoHostWindowText(std::uint32_t handle);

}  // namespace tha::desktop
