/*
 * Ties a window handle to a C++ object. `Create` passes `this` through CreateWindowExW,
 * `Procedure` stores it in the window's user data at WM_NCCREATE, and later messages find the
 * object there. The link is cut from whichever side ends first, the object or the window.
 */
#include "win32/window.h"

namespace tha::win32 {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         bool with_icon) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof(registered);
  // The first registration of a name stands: a later call's procedure, background and icon are
  // ignored.
  if (GetClassInfoExW(instance, name, &registered)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.hIcon = with_icon ? LoadIconW(instance, MAKEINTRESOURCEW(1)) : nullptr;
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

Window::~Window() {
  if (window_ != nullptr) {
    // Unlinked before DestroyWindow, because the derived part is already gone here and
    // HandleMessage would be a pure virtual call.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool Window::Create(const wchar_t* class_name, HBRUSH background, bool with_icon, DWORD ex_style,
                    const wchar_t* caption, DWORD style, int x, int y, int width, int height,
                    HWND owner) {
  RegisterWindowClass(class_name, Procedure, background, with_icon);
  window_ = CreateWindowExW(ex_style, class_name, caption, style, x, y, width, height, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
  return window_ != nullptr;
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* object = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The user data is null before WM_NCCREATE, and `window_` stays null until CreateWindowExW
  // returns.
  if (object == nullptr || object->window_ == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // HandleMessage doesn't see this message; clearing the handle keeps the destructor from
  // destroying the window again.
  if (message == WM_NCDESTROY) {
    // The window's last message: the object outlives it.
    object->window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return object->HandleMessage(message, wparam, lparam);
}

}  // namespace tha::win32
