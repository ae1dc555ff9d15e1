/*
 * Builds and runs a modal message box whose report can be folded open. The constructor measures
 * the message, makes the controls and calls Expand, which gives the box its folded size. Expand
 * switches the state, resizes the window and calls Layout, which places the controls from the
 * current client size. WM_SIZE calls Layout too, so dragging the border takes the same path.
 * ShowModal centres the box and serves messages until a button or the close box sets done_.
 */
#include "win32/report_box.h"

#include <algorithm>

#include "text/wide_text.h"
#include "win32/modal.h"
#include "win32/widgets.h"
#include "win32/window.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kClass[] = L"THA.ReportBox";
constexpr int kOk = IDOK;
constexpr int kDetails = 100;
// This and the lengths below are for 96 DPI and pass through Scale before they reach a window.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 25;
constexpr int kReportWidth = 560;
constexpr int kReportHeight = 260;

// The box's controls, laid out anew whenever its size changes.
class ReportBox : public Window {
 public:
  ReportBox(HWND owner, const std::string& text, const std::string& summary,
            const std::string& details);
  void ShowModal();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void Layout();
  void Expand();
  // The window's outer size for a client area of `width` by `height`.
  SIZE FrameFor(int width, int height) const;

  HWND owner_;
  HWND message_ = nullptr;
  HWND details_button_ = nullptr;
  HWND ok_ = nullptr;
  HWND report_ = nullptr;
  // Already in device pixels, as measured on the screen, so it must not go through Scale again.
  SIZE text_size_{};
  bool expanded_ = false;
  bool done_ = false;
};

// Message and summary, one paragraph each, measured in the dialog font.
SIZE MeasureText(HWND window, const std::wstring& text) {
  const HDC dc = GetDC(window);
  // The font must be selected before measuring, or the size would not fit what the static control
  // draws.
  const HGDIOBJ old = SelectObject(dc, DialogFont());
  // The width is the wrapping limit on entry. DT_CALCRECT draws nothing and writes the needed
  // width and height back, so a short text gives a narrower area.
  RECT area{0, 0, Scale(kReportWidth), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return {area.right, area.bottom};
}

ReportBox::ReportBox(HWND owner, const std::string& text, const std::string& summary,
                     const std::string& details)
    : owner_(owner) {
  std::wstring shown = WideFromUtf8(text);
  if (!summary.empty()) shown += L"\r\n\r\n" + WideFromUtf8(summary);
  // The size of 100 by 100 is provisional; Expand sets the real one once the text is measured.
  Create(kClass, GetSysColorBrush(COLOR_BTNFACE), false, WS_EX_DLGMODALFRAME, ApplicationTitle(),
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 100,
         100, owner);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  text_size_ = MeasureText(Handle(), shown);
  message_ = CreateWindowExW(0, L"STATIC", shown.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0,
                             0, 0, 0, Handle(), nullptr, instance, nullptr);
  details_button_ = CreateButton(Handle(), kDetails, L"Mostrar detalles", 0, 0, kButtonWidth,
                                 kButtonHeight, DialogFont());
  ok_ = CreateButton(Handle(), kOk, L"Aceptar", 0, 0, kButtonWidth, kButtonHeight, DialogFont(),
                     true);
  // The report keeps its lines: it scrolls both ways instead of wrapping.
  std::wstring report = WideFromUtf8(details);
  std::wstring crlf;
  for (wchar_t c : report) {
    // A multiline edit control breaks its lines at CR LF by default, so a lone LF gets a CR before
    // it and an existing pair is kept: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    if (c == L'\n' && (crlf.empty() || crlf.back() != L'\r')) crlf += L'\r';
    crlf += c;
  }
  report_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", crlf.c_str(),
                            WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                            0, 0, 0, 0, Handle(), nullptr, instance, nullptr);
  for (HWND control : {message_, report_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  }
  // Expand flips the flag, so starting from true gives the folded state.
  expanded_ = true;
  Expand();  // folded, at its size
}

void ReportBox::ShowModal() {
  // Centred over the owner, or on the screen.
  RECT frame;
  GetWindowRect(Handle(), &frame);
  RECT over;
  // The work area replaces the owner's rectangle when there is no owner, or when it is gone or
  // hidden.
  if (owner_ == nullptr || !GetWindowRect(owner_, &over) || !IsWindowVisible(owner_)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
  }
  // For an owner from 100 to 900 and a box 300 wide, the left edge is 100 + (800 - 300) / 2 = 350.
  SetWindowPos(Handle(), nullptr,
               over.left + (over.right - over.left - (frame.right - frame.left)) / 2,
               over.top + (over.bottom - over.top - (frame.bottom - frame.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  SetFocus(ok_);
  RunModal(Handle(), owner_, done_);
}

void ReportBox::Layout() {
  RECT client;
  GetClientRect(Handle(), &client);
  const int margin = Scale(kMargin);
  const int button_width = Scale(kButtonWidth);
  const int button_height = Scale(kButtonHeight);
  MoveWindow(message_, margin, margin, text_size_.cx, text_size_.cy, TRUE);
  const int buttons_top = client.bottom - margin - button_height;
  MoveWindow(ok_, client.right - margin - button_width, buttons_top, button_width, button_height,
             TRUE);
  MoveWindow(details_button_, margin, buttons_top, button_width, button_height, TRUE);
  // Still null when WM_SIZE arrives before the constructor has made the report area.
  if (report_ != nullptr) {
    const int top = margin * 2 + text_size_.cy;
    // Clamped at zero: folded, the space between the text and the buttons is too small for the
    // report, and its height would come out negative.
    MoveWindow(report_, margin, top, std::max(0, static_cast<int>(client.right) - 2 * margin),
               std::max(0, buttons_top - margin - top), TRUE);
  }
}

SIZE ReportBox::FrameFor(int width, int height) const {
  RECT area{0, 0, width, height};
  // Reads the styles the window has now, so Expand must set the new style before it asks for the
  // frame size.
  AdjustWindowRectEx(&area, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
  return {area.right - area.left, area.bottom - area.top};
}

void ReportBox::Expand() {
  expanded_ = !expanded_;
  SetWindowTextW(details_button_, expanded_ ? L"Ocultar detalles" : L"Mostrar detalles");
  ShowWindow(report_, expanded_ ? SW_SHOW : SW_HIDE);
  const int margin = Scale(kMargin);
  // Room for the text, or for two buttons with a margin between them, plus the outer margins. At
  // 96 DPI a text 150 wide gives max(150, 232) + 24 = 256.
  const int width = std::max<int>(text_size_.cx, 2 * Scale(kButtonWidth) + margin) + 2 * margin;
  int height = text_size_.cy + 3 * margin + Scale(kButtonHeight);
  LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  style = expanded_ ? (style | WS_THICKFRAME | WS_MAXIMIZEBOX) : (style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
  SetWindowLongPtrW(Handle(), GWL_STYLE, style);
  int report_width = width;
  if (expanded_) {
    height += Scale(kReportHeight) + margin;
    report_width = std::max(width, Scale(kReportWidth) + 2 * margin);
  }
  const SIZE frame = FrameFor(report_width, height);
  // SWP_FRAMECHANGED makes Windows apply the changed border style, which it otherwise keeps
  // cached.
  SetWindowPos(Handle(), nullptr, 0, 0, frame.cx, frame.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Layout();
}

LRESULT ReportBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kDetails) {
        Expand();
        return 0;
      }
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        done_ = true;
        return 0;
      }
      break;
    case WM_CLOSE:
      done_ = true;
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      if (expanded_) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        // Keeps the two buttons apart and some of the report visible. At 96 DPI the client area is
        // at least 220 + 36 = 256 wide, and the 120 below the text height leaves the report 47
        // high.
        const SIZE least = FrameFor(2 * Scale(kButtonWidth) + 3 * Scale(kMargin),
                                    text_size_.cy + Scale(120));
        limits->ptMinTrackSize = {least.cx, least.cy};
      }
      return 0;
    // A read-only edit control asks for its colours with this message as well, so the report gets
    // the same background brush as the text.
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      break;
  }
  return Default(message, wparam, lparam);
}

}  // namespace

void ShowReportBox(HWND owner, const std::string& text, const std::string& summary,
                   const std::string& details) {
  ReportBox box(owner, text, summary, details);
  box.ShowModal();
}

}  // namespace tha::win32
