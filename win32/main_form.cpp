#include "win32/main_form.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "desktop/command_line.h"
#include "desktop/ini_file.h"
#include "desktop/run_result.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "win32/help.h"
#include "win32/widgets.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.TMForm";
constexpr int kClientWidth = 632;
constexpr int kClientHeight = 266;
constexpr UINT_PTR kFollowHostTimer = 1;
constexpr UINT kFollowHostInterval = 100;

enum ControlId : int { kBExportar = 101, kBImportar, kButton1, kBClose };

// A dialog border with the close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

TMForm::TMForm(Startup startup)
    : parameters_(std::move(startup.parameters)),
      context_(std::move(startup.context)),
      embed_kind_(startup.embed_kind) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    window_class.lpszClassName = kClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;

  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  window_ = CreateWindowExW(kExStyle, kClass, L"Exportar e importar datos entre Horadex y Aulexa",
                            kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                            this);
  if (window_ == nullptr) throw std::runtime_error("No se puede crear la ventana principal");
  host_.SetOwner(window_);
  BuildControls();
  FormCreate();
}

TMForm::~TMForm() {
  if (window_ != nullptr) {
    closed_ = true;
    DestroyWindow(window_);
  }
}

void TMForm::BuildControls() {
  const COLORREF orange_yellow = RGB(0xF9, 0xD3, 0x7D);
  const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
  const COLORREF pale_peach = RGB(0xFF, 0xEE, 0xDD);
  const HFONT heading = Font(L"Arial", 12, true);

  Draw3D2 = CreateGradientPanel(window_, orange_yellow, white, pale_peach, 1, 0, 315, 169);
  Label3 = CreateLabel(Draw3D2, L"Transformar datos desde Aulexa hacia Horadex ", 24, 24, 265, 57,
                       heading, RGB(0, 0, 0), true);
  BExportar = CreateButton(Draw3D2, kBExportar, L"Aceptar", 96, 120, 89, 25, DialogFont());
  AddCheckMark(BExportar);

  Draw3D3 = CreateGradientPanel(window_, orange_yellow, white, pale_peach, 316, 0, 317, 169);
  Label4 = CreateLabel(Draw3D3, L"Transformar datos desde Horadex hacia Aulexa", 8, 24, 305, 57,
                       heading, RGB(0, 0, 0), true);
  BImportar = CreateButton(Draw3D3, kBImportar, L"Aceptar", 96, 120, 89, 25, DialogFont());
  AddCheckMark(BImportar);

  Draw3D1 = CreateGradientPanel(window_, RGB(0xC2, 0xCD, 0xFE), RGB(0xCF, 0xF2, 0xFE),
                                RGB(0xCC, 0xD8, 0xE6), 0, 168, 633, 97);
  Button1 = CreateButton(Draw3D1, kButton1, L"F1 Ayuda", 48, 40, 75, 25, DialogFont());
  BClose = CreateButton(Draw3D1, kBClose, L"&Salir", 256, 32, 89, 25, DialogFont());
  Label1 = CreateLabel(Draw3D1, L"TransHoradexAulexa para HX11 V-1.0", 8, 72, 230, 13,
                       DialogFont(true), RGB(0xFF, 0x00, 0x00), false);
}

void TMForm::FormCreate() {
  run_result_ = 0;
  if (parameters_.size() != 2) return;
  std::uint32_t handle = 0;
  try {
    handle = desktop::ParseHostHandle(parameters_[1]);
  } catch (const std::exception& error) {
    host_.ShowError(error.what());
    return;
  }
  const HWND host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
  if (!IsWindow(host)) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", handle);
    ShowGeneralError(nullptr, std::string("No existe la ventana $") + hex +
                                  " en la que debe mostrarse el programa.");
    abandoned_ = true;
    return;
  }
  host_window_ = std::make_unique<HostWindow>(window_, host, embed_kind_);
  RECT client;
  GetClientRect(window_, &client);
  Resized(client.right, client.bottom);
  SetTimer(window_, kFollowHostTimer, kFollowHostInterval, nullptr);
  host_.SetOwner(host);
  embedded_mode_ = true;
}

HWND TMForm::HelpOwner() const {
  // In the embedded mode the help window belongs to the host, like the dialogs.
  return embedded_mode_ ? host_window_->Handle() : window_;
}

void TMForm::Show() {
  if (!embedded_mode_) CentreOnScreen(window_);
  FormShow();
  if (closed_) return;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  if (embedded_mode_) SetForegroundWindow(window_);
  SetFocus(BExportar);
}

void TMForm::FormShow() {
  // The number of parameters decides, not the embedded mode.
  if (parameters_.size() != 2) return;
  const desktop::CommandWord word = desktop::ParseCommandWord(parameters_[0]);
  if (word == desktop::CommandWord::kImportar) BImportarClick();
  if (word == desktop::CommandWord::kExportar) BExportarClick();
}

void TMForm::BExportarClick() {
  Run([this] { return RunImport(context_, host_); });
}

void TMForm::BImportarClick() {
  Run([this] { return RunExport(context_, host_); });
}

void TMForm::Run(const std::function<RunOutcome()>& run) {
  if (running_) return;
  running_ = true;
  const desktop::AfterRun after = desktop::RunFromWindow(
      run, [this](const std::string& text) { host_.ShowError(text); },
      [this] { host_.ClearBusy(); }, embedded_mode_);
  running_ = false;

  if (after.run_result) run_result_ = *after.run_result;
  if (after.close || host_gone_) Close();
}

void TMForm::Button1Click() {
  SetHelpFile(context_.program_directory, L"AULEXA.chm");
  ShowHelpContents(HelpOwner());
}

bool TMForm::PreTranslate(const MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1 && !closed_ &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    ShowHelpContext(HelpOwner(), kMainWindowHelpContext);
    return true;
  }
  return false;
}

void TMForm::HostDestroyed() {
  if (host_gone_) return;
  host_gone_ = true;
  KillTimer(window_, kFollowHostTimer);
  host_.Dismiss(window_);
  // A run under way ends first, with its questions answered at once; Run closes afterwards.
  if (!running_) Close();
}

void TMForm::Close() {
  if (closed_ || (running_ && !host_gone_)) return;
  if (!FormClose() && !host_gone_) return;
  closed_ = true;
  DestroyWindow(window_);
}

bool TMForm::FormClose() {
  if (!embedded_mode_) return true;
  try {
    desktop::WriteIniValue(desktop::IniFile(context_.program_directory), "Transformadores",
                           "Transformado", std::to_string(run_result_));
    return true;
  } catch (const std::exception& error) {
    if (!host_gone_) host_.ShowError(error.what());
    return false;
  }
}

void TMForm::Resized(int width, int height) {
  // Inside a larger host the right half and the bottom band reach its edges; the controls stay
  // where they are.
  if (Draw3D3 == nullptr) return;
  SetWindowPos(Draw3D3, nullptr, 0, 0, std::max(Scale(317), width - Scale(315)), Scale(169),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(Draw3D1, nullptr, 0, 0, std::max(Scale(633), width + Scale(1)),
               std::max(Scale(97), height - Scale(169)), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TMForm::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TMForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr || form->window_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return form->Handle(message, wparam, lparam);
}

LRESULT TMForm::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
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
        HostDestroyed();
      }
      return 0;
    case WM_HELP:
      // Taken by the F1 key already; never passed on to the host.
      return TRUE;
    case WM_DESTROY:
      if (!closed_) {
        // Destroyed with the host's window: the outcome is left all the same.
        host_gone_ = true;
        closed_ = true;
        FormClose();
      }
      KillTimer(window_, kFollowHostTimer);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const HWND gone = window_;
      window_ = nullptr;
      return DefWindowProcW(gone, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace tha::win32
