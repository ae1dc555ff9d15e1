// TMForm: the program's one main window. It starts the two runs, from its buttons or from the
// command line, and in the embedded mode lives inside the host's window and leaves the outcome
// in "Horadex.ini".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "run/run_host.h"
#include "win32/embedding.h"
#include "win32/win32_run_host.h"

namespace tha::win32 {

// What the window is created with.
struct Startup {
  std::vector<std::string> parameters;  // the command line's parameters (UTF-8), name excluded
  RunContext context;                   // the working and program directories
  EmbedKind embed_kind = EmbedKind::kChild;
};

class TMForm {
 public:
  explicit TMForm(Startup startup);
  ~TMForm();
  TMForm(const TMForm&) = delete;
  TMForm& operator=(const TMForm&) = delete;

  HWND Handle() const { return window_; }
  // 0 no run has completed, 1 a run has completed, -1 the chosen file did not exist (embedded).
  std::int32_t RunResult() const { return run_result_; }
  bool EmbeddedMode() const { return embedded_mode_; }
  // Window creation found that the program cannot go on (a handle that names no window): the
  // person has been told, and the program ends without showing the window.
  bool Abandoned() const { return abandoned_; }

  // The first showing: the run that the command line names comes before the window is drawn, so
  // its file dialog is the first thing the person sees, and a run that closes the window leaves
  // it unshown.
  void Show();

  // Takes the keys the window answers itself (F1) before the message is dispatched.
  bool PreTranslate(const MSG& message);

  void BExportarClick();  // the import from the platform
  void BImportarClick();  // the export to the platform
  void Button1Click();    // the help's contents
  void Close();           // "&Salir", the close box, or a run in the embedded mode

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void BuildControls();
  void FormCreate();
  void FormShow();
  bool FormClose();
  void Run(const std::function<RunOutcome()>& run);
  void HostDestroyed();
  void Resized(int width, int height);
  HWND HelpOwner() const;

  std::vector<std::string> parameters_;
  RunContext context_;
  EmbedKind embed_kind_;
  HWND window_ = nullptr;
  Win32RunHost host_{nullptr};
  std::unique_ptr<HostWindow> host_window_;
  std::int32_t run_result_ = 0;
  bool embedded_mode_ = false;
  bool abandoned_ = false;
  bool running_ = false;
  bool host_gone_ = false;
  bool closed_ = false;

  HWND Draw3D2 = nullptr;
  HWND Label3 = nullptr;
  HWND BExportar = nullptr;
  HWND Draw3D3 = nullptr;
  HWND Label4 = nullptr;
  HWND BImportar = nullptr;
  HWND Draw3D1 = nullptr;
  HWND Button1 = nullptr;
  HWND BClose = nullptr;
  HWND Label1 = nullptr;
};

}  // namespace tha::win32
