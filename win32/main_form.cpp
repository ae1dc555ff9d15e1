/*
 * Joins the main window to its decision model. The constructor builds the window and its controls
 * from the layout and then runs the model's FormCreate, which can call back through the view
 * methods. Button clicks arrive as WM_COMMAND; the export and import clicks go to the model, which
 * starts runs through RunImport and RunExport with the shared context and run host. In the
 * embedded mode a timer polls the host window and reports its loss to the model. Closing asks the
 * model's FormClose before the window is destroyed, and WM_DESTROY ends the message loop.
 */
#include "win32/main_form.h"

#include <stdexcept>

#include "desktop/layout.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "text/wide_text.h"
#include "win32/help.h"
#include "win32/widgets.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.TMForm";
constexpr UINT_PTR kFollowHostTimer = 1;
constexpr UINT kFollowHostInterval = 100;

enum ControlId : int { kBExportar = 101, kBImportar, kButton1, kBClose };

// A dialog border with the close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

TMForm::TMForm(Startup startup)
    : context_(std::move(startup.context)),
      embed_kind_(startup.embed_kind),
      model_(std::move(startup.parameters), context_.program_directory, *this) {
  const desktop::WindowLayout& layout = desktop::MainFormLayout();
  // The layout gives the client size, so the outer size is computed from it with the same styles
  // that Create receives.
  RECT frame{0, 0, Scale(layout.client_width), Scale(layout.client_height)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  if (!Create(kClass, GetSysColorBrush(COLOR_BTNFACE), true, kExStyle,
              WideFromUtf8(layout.caption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
              frame.right - frame.left, frame.bottom - frame.top, nullptr)) {
    throw std::runtime_error("No se puede crear la ventana principal");
  }
  // The run host was built with a null owner, because the handle exists only from here on.
  host_.SetOwner(Handle());
  const Controls controls = BuildControls(
      Handle(), layout,
      {{"BExportar", kBExportar}, {"BImportar", kBImportar}, {"Button1", kButton1},
       {"BClose", kBClose}});
  BExportar = controls.at("BExportar");
  Draw3D3 = controls.at("Draw3D3");
  Draw3D1 = controls.at("Draw3D1");
  // Comes last: the model may embed the window during this call, and that needs the handle and the
  // stretched panels.
  model_.FormCreate();
}

bool TMForm::EmbedIn(std::uint32_t handle) {
  // The handle arrives as 32 bits and is zero-extended to pointer size in a 64-bit build.
  const HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
  if (!IsWindow(host)) {
    ShowGeneralError(nullptr, desktop::NoHostWindowText(handle));
    return false;
  }
  host_window_ = std::make_unique<HostWindow>(Handle(), host, embed_kind_);
  RECT client;
  GetClientRect(Handle(), &client);
  Resized(client.right, client.bottom);
  SetTimer(Handle(), kFollowHostTimer, kFollowHostInterval, nullptr);
  // From here on the host, not this window, owns what a run shows.
  host_.SetOwner(host);
  return true;
}

RunOutcome TMForm::RunImport() { return tha::RunImport(context_, host_); }

RunOutcome TMForm::RunExport() { return tha::RunExport(context_, host_); }

HWND TMForm::HelpOwner() const {
  // In the embedded mode the help window belongs to the host, like the dialogs.
  return model_.EmbeddedMode() ? host_window_->Handle() : Handle();
}

void TMForm::Show() {
  if (model_.CentredOnScreen()) CentreOnScreen(Handle());
  model_.FormShow();
  // A run started by FormShow can close the window, and the calls below would then use a destroyed
  // handle.
  if (model_.Closed()) return;
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  if (model_.EmbeddedMode()) SetForegroundWindow(Handle());
  SetFocus(BExportar);
}

void TMForm::Button1Click() {
  SetHelpFile(context_.program_directory, L"AULEXA.chm");
  ShowHelpContents(HelpOwner());
}

bool TMForm::PreTranslate(const MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1 && !model_.Closed() &&
      (message.hwnd == Handle() || IsChild(Handle(), message.hwnd))) {
    ShowHelpContext(HelpOwner(), kMainWindowHelpContext);
    return true;
  }
  return false;
}

void TMForm::Close() {
  if (model_.FormClose()) DestroyWindow(Handle());
}

void TMForm::Resized(int width, int height) {
  // WM_SIZE can arrive while Create is still running, before the panels are made.
  if (Draw3D3 == nullptr) return;
  const desktop::StretchedPanels panels = desktop::MainFormPanels(width, height, Scale);
  SetWindowPos(Draw3D3, nullptr, 0, 0, panels.draw3d3_width, panels.draw3d3_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(Draw3D1, nullptr, 0, 0, panels.draw3d1_width, panels.draw3d1_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TMForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kBExportar: BExportarClick(); return 0;
        case kBImportar: BImportarClick(); return 0;
        case kButton1: Button1Click(); return 0;
        case kBClose: Close(); return 0;
        default: return 0;
      }
    case WM_CLOSE:
      Close();
      return 0;
    case WM_SETCURSOR:
      if (host_.Busy()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_SIZE:
      Resized(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_TIMER:
      if (wparam == kFollowHostTimer && host_window_ != nullptr && !host_window_->Follow()) {
        // Stopped before the model is told, so that the timer does not report the same loss again
        // 100 ms later.
        KillTimer(Handle(), kFollowHostTimer);
        model_.HostDestroyed();
      }
      return 0;
    case WM_HELP:
      // Taken by the F1 key already; never passed on to the host.
      return TRUE;
    case WM_DESTROY:
      // Destroyed with the host's window, the outcome is left all the same.
      model_.Destroyed();
      KillTimer(Handle(), kFollowHostTimer);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Default(message, wparam, lparam);
}

}  // namespace tha::win32
