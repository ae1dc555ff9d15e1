// The program's own windows, as the Windows SDK's samples make them: a window class registered on
// first use, and one window procedure that hands each message to the object the window belongs to.
#pragma once

#include <windows.h>

namespace tha::win32 {

// Registers a window class of the program's own unless it is registered already. `background`
// may be null (the window paints its own); `with_icon` gives it the program's icon.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background,
                         bool with_icon);

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Null before creation and once the window is destroyed.
  HWND Handle() const { return window_; }

 protected:
  Window() = default;
  // A window still there when its object goes is destroyed without its messages reaching the
  // object.
  virtual ~Window();

  // Creates the window, of the class `class_name` registered with `background` and `with_icon`.
  // The messages of its creation go to Windows' default procedure, later ones to HandleMessage.
  // Returns false when the window cannot be made.
  bool Create(const wchar_t* class_name, HBRUSH background, bool with_icon, DWORD ex_style,
              const wchar_t* caption, DWORD style, int x, int y, int width, int height,
              HWND owner);

  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) = 0;

  // What Windows does with a message the window leaves alone.
  LRESULT Default(UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window_, message, wparam, lparam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

}  // namespace tha::win32
