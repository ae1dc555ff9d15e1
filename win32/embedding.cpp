#include "win32/embedding.h"

#include <cwchar>

namespace tha::win32 {
namespace {

// Where the host's client area lies: in the host for a child, on the screen for an overlay.
RECT ClientArea(HWND host, EmbedKind kind) {
  RECT area{};
  GetClientRect(host, &area);
  if (kind == EmbedKind::kOverlay) MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

}  // namespace

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

EmbedKind EmbedKindForThisSystem() {
  wchar_t chosen[16] = L"";
  if (GetEnvironmentVariableW(L"TRANSHORADEXAULEXA_EMBEDDING", chosen, 16) > 0) {
    if (std::wcscmp(chosen, L"child") == 0) return EmbedKind::kChild;
    if (std::wcscmp(chosen, L"overlay") == 0) return EmbedKind::kOverlay;
  }
  return RunningUnderWine() ? EmbedKind::kOverlay : EmbedKind::kChild;
}

HostWindow::HostWindow(HWND window, HWND host, EmbedKind kind)
    : window_(window), host_(host), kind_(kind) {
  LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW | WS_POPUP | WS_CHILD | WS_BORDER | WS_DLGFRAME);
  LONG_PTR ex_style = GetWindowLongPtrW(window_, GWL_EXSTYLE);
  ex_style &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_APPWINDOW);
  ex_style |= WS_EX_CONTROLPARENT;
  if (kind_ == EmbedKind::kChild) {
    // The child style comes before the new parent: a top-level window given a parent keeps
    // behaving as a top-level one (activation, focus) otherwise.
    SetWindowLongPtrW(window_, GWL_STYLE, style | WS_CHILD | WS_CLIPSIBLINGS);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, ex_style);
    SetParent(window_, host_);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, style | WS_POPUP);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, ex_style | WS_EX_TOOLWINDOW);
    // The host owns it: it stays above the host and goes with it.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(host_));
  }
  placed_ = ClientArea(host_, kind_);
  SetWindowPos(window_, nullptr, placed_.left, placed_.top, placed_.right - placed_.left,
               placed_.bottom - placed_.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool HostWindow::Follow() {
  if (!IsWindow(host_)) return false;
  const RECT area = ClientArea(host_, kind_);
  if (!EqualRect(&area, &placed_)) {
    placed_ = area;
    SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

}  // namespace tha::win32
