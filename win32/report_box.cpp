#include "win32/report_box.h"

#include <algorithm>

#include "text/wide_text.h"
#include "win32/modal.h"
#include "win32/widgets.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.ReportBox";
constexpr int kOk = IDOK;
constexpr int kDetails = 100;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 25;
constexpr int kReportWidth = 560;
constexpr int kReportHeight = 260;

struct ReportBox {
  HWND window = nullptr;
  HWND message = nullptr;
  HWND details_button = nullptr;
  HWND ok = nullptr;
  HWND report = nullptr;
  SIZE text_size{};
  bool expanded = false;
  bool done = false;
};

// Message and summary, one paragraph each, measured in the dialog font.
SIZE MeasureText(HWND window, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, DialogFont());
  RECT area{0, 0, Scale(kReportWidth), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return {area.right, area.bottom};
}

void Layout(ReportBox& box) {
  RECT client;
  GetClientRect(box.window, &client);
  const int margin = Scale(kMargin);
  const int button_width = Scale(kButtonWidth);
  const int button_height = Scale(kButtonHeight);
  MoveWindow(box.message, margin, margin, box.text_size.cx, box.text_size.cy, TRUE);
  const int buttons_top = client.bottom - margin - button_height;
  MoveWindow(box.ok, client.right - margin - button_width, buttons_top, button_width,
             button_height, TRUE);
  MoveWindow(box.details_button, margin, buttons_top, button_width, button_height, TRUE);
  if (box.report != nullptr) {
    const int top = margin * 2 + box.text_size.cy;
    MoveWindow(box.report, margin, top, std::max(0, static_cast<int>(client.right) - 2 * margin),
               std::max(0, buttons_top - margin - top), TRUE);
  }
}

// The window's outer size for a client area of `width` by `height`.
SIZE FrameFor(HWND window, int width, int height) {
  RECT area{0, 0, width, height};
  AdjustWindowRectEx(&area, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  return {area.right - area.left, area.bottom - area.top};
}

void Expand(ReportBox& box) {
  box.expanded = !box.expanded;
  SetWindowTextW(box.details_button, box.expanded ? L"Ocultar detalles" : L"Mostrar detalles");
  ShowWindow(box.report, box.expanded ? SW_SHOW : SW_HIDE);
  const int margin = Scale(kMargin);
  const int width = std::max<int>(box.text_size.cx, 2 * Scale(kButtonWidth) + margin) + 2 * margin;
  int height = box.text_size.cy + 3 * margin + Scale(kButtonHeight);
  LONG_PTR style = GetWindowLongPtrW(box.window, GWL_STYLE);
  style = box.expanded ? (style | WS_THICKFRAME | WS_MAXIMIZEBOX) : (style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  SetWindowLongPtrW(box.window, GWL_STYLE, style);
  int report_width = width;
  if (box.expanded) {
    height += Scale(kReportHeight) + margin;
    report_width = std::max(width, Scale(kReportWidth) + 2 * margin);
  }
  const SIZE frame = FrameFor(box.window, report_width, height);
  SetWindowPos(box.window, nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Layout(box);
}

LRESULT CALLBACK ReportBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* box = reinterpret_cast<ReportBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (box == nullptr) break;
      if (LOWORD(wparam) == kDetails) {
        Expand(*box);
        return 0;
      }
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        box->done = true;
        return 0;
      }
      break;
    case WM_CLOSE:
      if (box != nullptr) box->done = true;
      return 0;
    case WM_SIZE:
      if (box != nullptr) Layout(*box);
      return 0;
    case WM_GETMINMAXINFO:
      if (box != nullptr && box->expanded) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const SIZE least = FrameFor(window, 2 * Scale(kButtonWidth) + 3 * Scale(kMargin),
                                    box->text_size.cy + Scale(120));
        limits->ptMinTrackSize = {least.cx, least.cy};
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void ShowReportBox(HWND owner, const std::string& text, const std::string& summary,
                   const std::string& details) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = ReportBoxProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;

  ReportBox box;
  std::wstring shown = WideFromUtf8(text);
  if (!summary.empty()) shown += L"\r\n\r\n" + WideFromUtf8(summary);
  box.window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClass, kApplicationTitle,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, 100, 100, owner, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
  SetWindowLongPtrW(box.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  box.text_size = MeasureText(box.window, shown);
  box.message = CreateWindowExW(0, L"STATIC", shown.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                                0, 0, 0, 0, box.window, nullptr, instance, nullptr);
  box.details_button = CreateButton(box.window, kDetails, L"Mostrar detalles", 0, 0, kButtonWidth,
                                    kButtonHeight, DialogFont());
  box.ok = CreateButton(box.window, kOk, L"Aceptar", 0, 0, kButtonWidth, kButtonHeight,
                        DialogFont(), true);
  // The report keeps its lines: it scrolls both ways instead of wrapping.
  std::wstring report = WideFromUtf8(details);
  std::wstring crlf;
  for (wchar_t c : report) {
    if (c == L'\n' && (crlf.empty() || crlf.back() != L'\r')) crlf += L'\r';
    crlf += c;
  }
  box.report = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", crlf.c_str(),
                               WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                   ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                               0, 0, 0, 0, box.window, nullptr, instance, nullptr);
  for (HWND control : {box.message, box.report}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  }
  box.expanded = true;
  Expand(box);  // folded, at its size

  // Centred over the owner, or on the screen.
  RECT frame;
  GetWindowRect(box.window, &frame);
  RECT over;
  if (owner == nullptr || !GetWindowRect(owner, &over) || !IsWindowVisible(owner)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
  }
  SetWindowPos(box.window, nullptr,
               over.left + (over.right - over.left - (frame.right - frame.left)) / 2,
               over.top + (over.bottom - over.top - (frame.bottom - frame.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  SetFocus(box.ok);
  RunModal(box.window, owner, box.done);
  DestroyWindow(box.window);
}

}  // namespace tha::win32
