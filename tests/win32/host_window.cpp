// A stand-in for the timetable product in the end-to-end tests of the Windows program, and the
// tests' eyes on its windows through the window APIs.
//
//   host_window host WIDTH HEIGHT     a window "Horadex (prueba)" with that client size; prints its
//                                     handle in hexadecimal, as the product passes it, and lives
//                                     until it is closed
//   host_window where HOST            how the program's main window lives in HOST: "child" or
//                                     "overlay", its place relative to HOST's client area and its
//                                     size, whether it is visible, and where HOST's client area
//                                     lies on the screen
//   host_window resize HOST W H       gives HOST a client area of W by H
//   host_window move HOST X Y         moves HOST's top-left corner to X, Y on the screen
//   host_window close HOST            closes HOST as its user would
//   host_window texts TITLE           the texts of the visible window TITLE and of its controls
//   host_window close-window TITLE    closes the visible window TITLE as its user would
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kMainTitle[] = L"Exportar e importar datos entre Horadex y Aulexa";

HWND HandleFrom(const char* text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 16)));
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

std::wstring Wide(const char* utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
  wide.pop_back();
  return wide;
}

std::wstring Text(HWND window) {
  wchar_t text[4096] = L"";
  GetWindowTextW(window, text, 4096);
  return text;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Host(int width, int height) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = HostProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  window_class.lpszClassName = L"THA.TestHost";
  RegisterClassExW(&window_class);
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND host = CreateWindowExW(0, L"THA.TestHost", L"Horadex (prueba)", WS_OVERLAPPEDWINDOW,
                                    20, 20, frame.right - frame.left, frame.bottom - frame.top,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(host, SW_SHOW);
  UpdateWindow(host);
  std::printf("%X\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(host)));
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

struct Search {
  HWND host;
  HWND found = nullptr;
};

BOOL CALLBACK FindChild(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  if (GetParent(window) == search->host && Text(window) == kMainTitle) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindOwned(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  if (GetWindow(window, GW_OWNER) == search->host && Text(window) == kMainTitle) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

int Where(HWND host) {
  if (!IsWindow(host)) {
    std::printf("no host\n");
    return 1;
  }
  RECT client;
  GetClientRect(host, &client);
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  Search search{host};
  EnumChildWindows(host, FindChild, reinterpret_cast<LPARAM>(&search));
  const char* kind = "child";
  if (search.found == nullptr) {
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
    kind = "overlay";
  }
  if (search.found == nullptr) {
    std::printf("none\n");
    return 1;
  }
  RECT place;
  GetWindowRect(search.found, &place);
  const LONG style = GetWindowLongW(search.found, GWL_STYLE);
  std::printf("%s %ld,%ld %ldx%ld %s %s host %ldx%ld at %ld,%ld\n", kind, place.left - origin.x,
              place.top - origin.y, place.right - place.left, place.bottom - place.top,
              IsWindowVisible(search.found) ? "visible" : "hidden",
              (style & (WS_CAPTION | WS_THICKFRAME)) != 0 ? "framed" : "borderless", client.right,
              client.bottom, origin.x, origin.y);
  return 0;
}

HWND VisibleWindow(const std::wstring& title) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, nullptr, title.c_str())) != nullptr) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

BOOL CALLBACK PrintText(HWND window, LPARAM) {
  if (IsWindowVisible(window)) {
    const std::wstring text = Text(window);
    if (!text.empty()) std::printf("%s\n", Utf8(text).c_str());
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string order = argc > 1 ? argv[1] : "";
  if (order == "host" && argc == 4) return Host(std::atoi(argv[2]), std::atoi(argv[3]));
  if (order == "where" && argc == 3) return Where(HandleFrom(argv[2]));
  if (order == "resize" && argc == 5) {
    const HWND host = HandleFrom(argv[2]);
    RECT frame{0, 0, std::atoi(argv[3]), std::atoi(argv[4])};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(host, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(host, GWL_EXSTYLE)));
    return SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  }
  if (order == "move" && argc == 5) {
    return SetWindowPos(HandleFrom(argv[2]), nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  }
  if (order == "close" && argc == 3) {
    return PostMessageW(HandleFrom(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if ((order == "texts" || order == "close-window") && argc == 3) {
    const HWND window = VisibleWindow(Wide(argv[2]));
    if (window == nullptr) return 1;
    if (order == "close-window") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    PrintText(window, 0);
    EnumChildWindows(window, PrintText, 0);
    return 0;
  }
  std::fprintf(stderr, "host_window: host W H | where HOST | resize HOST W H | move HOST X Y | "
                       "close HOST | texts TITLE | close-window TITLE\n");
  return 2;
}
