/*
 * Makes the child controls of a window from its desktop layout, paints the gradient panels beneath
 * them and caches the fonts and brushes they use. BuildControls walks the layout in order and
 * hands the entries to MakeControl, which picks the creator; lengths stay in layout units until
 * Scale converts them at window creation. Colours travel with a control as window properties, and
 * PanelProc reads them when the control asks its parent how to draw. PanelProc also passes
 * commands and notifications up, so that the window around the panels receives them.
 */
#include "win32/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include <commctrl.h>

#include "text/wide_text.h"
#include "win32/window.h"

namespace tha::win32 {
namespace {

constexpr wchar_t kPanelClass[] = L"THA.GradientPanel";
constexpr wchar_t kTextColour[] = L"THA.TextColour";
constexpr wchar_t kBackground[] = L"THA.Background";

// Owned by its panel: allocated in CreateGradientPanel, kept in GWLP_USERDATA and deleted on
// WM_NCDESTROY.
struct Gradient {
  COLORREF top;
  COLORREF middle;
  COLORREF bottom;
};

TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour) {
  TRIVERTEX vertex{};
  vertex.x = x;
  vertex.y = y;
  // TRIVERTEX channels are 16 bits wide, so the 8-bit value goes into the high byte: 0xC0 becomes
  // 0xC000.
  vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
  vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
  vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
  return vertex;
}

void PaintGradient(HWND panel, HDC dc) {
  const auto* gradient = reinterpret_cast<const Gradient*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
  // The pointer is null while CreateWindowExW is still running, because it is stored afterwards,
  // and again once WM_NCDESTROY has cleared it.
  if (gradient == nullptr) return;
  RECT client;
  GetClientRect(panel, &client);
  // An odd height gives the extra row to the lower half: a panel 101 high has its halves at 0 to
  // 50 and 50 to 101.
  const LONG middle = client.bottom / 2;
  TRIVERTEX vertices[4] = {Vertex(0, 0, gradient->top), Vertex(client.right, middle, gradient->middle),
                           Vertex(0, middle, gradient->middle),
                           Vertex(client.right, client.bottom, gradient->bottom)};
  // A pair names the upper-left and lower-right vertex of one half. Both halves use the middle
  // colour at the shared edge, so they meet without a step.
  GRADIENT_RECT rects[2] = {{0, 1}, {2, 3}};
  GradientFill(dc, vertices, 4, rects, 2, GRADIENT_FILL_RECT_V);
}

// Keeps one brush per colour for the life of the program. Windows does not delete a brush returned
// from a colour message, so making a new one for each message would pile up GDI objects.
HBRUSH BackgroundBrush(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto [place, added] = brushes.try_emplace(colour, nullptr);
  if (added) place->second = CreateSolidBrush(colour);
  return place->second;
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintGradient(panel, reinterpret_cast<HDC>(wparam));
      // Nonzero says the background is done, so Windows does not erase over the gradient.
      return 1;
    case WM_PRINTCLIENT:
      PaintGradient(panel, reinterpret_cast<HDC>(wparam));
      return 0;
    // The drawing happens in WM_ERASEBKGND, which BeginPaint sends when it is due. The pair is
    // still needed to validate the area, or WM_PAINT would keep coming.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(panel, &paint);
      EndPaint(panel, &paint);
      return 0;
    }
    case WM_SIZE:
      // The gradient spans the whole height, so a new size changes rows that were already visible
      // and the full panel must be erased again.
      InvalidateRect(panel, nullptr, TRUE);
      return 0;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wparam);
      // Transparent text and a hollow brush leave the gradient visible behind the label. A control
      // without the colour property reads as 0, which is black.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, static_cast<COLORREF>(reinterpret_cast<UINT_PTR>(
                           GetPropW(reinterpret_cast<HWND>(lparam), kTextColour))));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      const HWND control = reinterpret_cast<HWND>(lparam);
      if (HANDLE colour = GetPropW(control, kBackground)) {
        // Undoes the offset of SetControlBackground: black is stored as 1 and comes back as 0,
        // while a missing property is null and falls through to the default colours.
        const COLORREF background = static_cast<COLORREF>(reinterpret_cast<UINT_PTR>(colour) - 1);
        SetBkColor(reinterpret_cast<HDC>(wparam), background);
        return reinterpret_cast<LRESULT>(BackgroundBrush(background));
      }
      break;
    }
    case WM_CTLCOLORBTN:
      SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HELP:
      // Controls notify their direct parent, which is the panel. A panel inside another panel
      // repeats the step until the message reaches the window that handles it.
      return SendMessageW(GetParent(panel), message, wparam, lparam);
    case WM_NCDESTROY:
      delete reinterpret_cast<Gradient*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
      // Cleared so that a later read finds null instead of the freed gradient.
      SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(panel, message, wparam, lparam);
}

// Coverage of a pixel by a round-ended stroke of half-width `half` along the segment a-b.
double StrokeCoverage(double px, double py, double ax, double ay, double bx, double by,
                      double half) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // The position of the pixel projected on the segment, 0 at a and 1 at b; the clamp makes the
  // ends round. The two points must differ, or the divisor is zero.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double distance = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
  // Gives the edge a soft rim one unit wide. With half 1.3 the coverage is 1 up to a distance of
  // 0.8, 0.5 at 1.3 and 0 from 1.8 on.
  return std::clamp(half + 0.5 - distance, 0.0, 1.0);
}

HICON MakeCheckMark(int size) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = size;
  // A negative height stores the rows from the top down, which the index y * size + x below relies
  // on.
  header.bV5Height = -size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // The tick drawn on a 16-unit square: down to the left corner, up to the right.
  const double unit = size / 16.0;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The pixel's centre in the 16-unit square: at size 32 the unit is 2, and x = 5 gives 5.5 /
      // 2 = 2.75.
      const double px = (x + 0.5) / unit;
      const double py = (y + 0.5) / unit;
      // The larger coverage, not the sum, so the joint at (6, 12.5) is not counted twice.
      const double cover = std::max(StrokeCoverage(px, py, 2.5, 8.5, 6.0, 12.5, 1.3),
                                    StrokeCoverage(px, py, 6.0, 12.5, 13.5, 3.5, 1.3));
      // A coverage of 0.5 gives lround(127.5) = 128, and the green below becomes 0x80 * 128 / 255
      // = 64.
      const auto alpha = static_cast<std::uint32_t>(std::lround(cover * 255));
      // Premultiplied green 0x008000.
      pixels[y * size + x] = (alpha << 24) | (((0x80 * alpha) / 255) << 8);
    }
  }
  const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  const HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are still ours to delete.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

HFONT FontFor(const desktop::Font& font) {
  return Font(WideFromUtf8(font.face).c_str(), font.points, font.bold);
}

HMENU IdOf(const desktop::Control& control, const std::map<std::string_view, int>& ids) {
  const auto id = ids.find(control.name);
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id == ids.end() ? 0 : id->second));
}

HWND MakeControl(HWND parent, const desktop::Control& control, HMENU id) {
  // Still in layout units: the panel, label and button creators scale it themselves, while the
  // combo box and list box cases scale it here.
  const desktop::Rect& place = control.place;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  switch (control.kind) {
    case desktop::ControlKind::kPanel:
      return CreateGradientPanel(parent, ToColorRef(control.gradient[0]),
                                 ToColorRef(control.gradient[1]), ToColorRef(control.gradient[2]),
                                 place.x, place.y, place.width, place.height);
    case desktop::ControlKind::kLabel:
      // The scheme's window text is black in the classic scheme the windows were drawn in.
      return CreateLabel(parent, WideFromUtf8(control.text), place.x, place.y, place.width,
                         place.height, FontFor(control.font),
                         control.colour ? ToColorRef(*control.colour) : RGB(0, 0, 0),
                         control.wrap);
    case desktop::ControlKind::kButton: {
      const HWND button = CreateButton(parent, static_cast<int>(reinterpret_cast<INT_PTR>(id)),
                                       WideFromUtf8(control.text), place.x, place.y, place.width,
                                       place.height, FontFor(control.font),
                                       control.default_button);
      if (control.check_mark) AddCheckMark(button);
      return button;
    }
    case desktop::ControlKind::kComboBox: {
      // Its height includes the dropped-down list.
      const HWND combo = CreateWindowExW(
          0, L"COMBOBOX", L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
          Scale(place.x), Scale(place.y), Scale(place.width), Scale(place.height + 160), parent,
          id, instance, nullptr);
      SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.font)), FALSE);
      COMBOBOXINFO parts{};
      parts.cbSize = sizeof(parts);
      // The edit field and the dropped-down list are windows of their own, and PanelProc looks the
      // colour up by the handle in the message, so both carry the property.
      if (control.field && GetComboBoxInfo(combo, &parts)) {
        SetControlBackground(parts.hwndItem, ToColorRef(*control.field));
        SetControlBackground(parts.hwndList, ToColorRef(*control.field));
      }
      return combo;
    }
    case desktop::ControlKind::kListBox: {
      const HWND list = CreateWindowExW(
          WS_EX_CLIENTEDGE, L"LISTBOX", L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, Scale(place.x),
          Scale(place.y), Scale(place.width), Scale(place.height), parent, id, instance, nullptr);
      SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.font)), FALSE);
      return list;
    }
  }
  return nullptr;
}

}  // namespace

int ScreenDpi() {
  // Read once, so that lengths and fonts agree for the whole run; 96 is used when the device
  // reports nothing usable.
  static const int dpi = [] {
    const HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

// MulDiv rounds to the nearest: at 120 DPI, 25 becomes 31.25 and so 31, and Unscale takes 31 to
// 24.8 and back to 25.
int Scale(int length) { return MulDiv(length, ScreenDpi(), 96); }
int Unscale(int length) { return MulDiv(length, 96, ScreenDpi()); }

HFONT Font(const wchar_t* face, int points, bool bold) {
  // The fonts are shared between controls and kept for the life of the program, so a caller must
  // not delete the handle it gets.
  static std::map<std::tuple<std::wstring, int, bool>, HFONT> fonts;
  auto [place, added] = fonts.try_emplace(std::make_tuple(std::wstring(face), points, bold), nullptr);
  if (added) {
    LOGFONTW font{};
    // A negative height asks for the character height without internal leading. 8 points at 96 DPI
    // give 8 * 96 / 72 = 10.67, rounded to 11 and stored as -11.
    font.lfHeight = -MulDiv(points, ScreenDpi(), 72);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    place->second = CreateFontIndirectW(&font);
  }
  return place->second;
}

HFONT DialogFont(bool bold) { return Font(L"MS Sans Serif", 8, bold); }

HWND CreateGradientPanel(HWND parent, COLORREF top, COLORREF middle, COLORREF bottom, int x, int y,
                         int width, int height) {
  RegisterWindowClass(kPanelClass, PanelProc, nullptr, false);
  // Without WS_CLIPCHILDREN: the gradient lies beneath the transparent labels.
  // A control parent: the keyboard moves between the controls of all panels.
  const HWND panel = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE, Scale(x),
                                     Scale(y), Scale(width), Scale(height), parent, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(panel, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(new Gradient{top, middle, bottom}));
  return panel;
}

HWND CreateLabel(HWND panel, const std::wstring& text, int x, int y, int width, int height,
                 HFONT font, COLORREF colour, bool wrap) {
  const DWORD style = WS_CHILD | WS_VISIBLE | SS_NOPREFIX | (wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
  const HWND label = CreateWindowExW(WS_EX_TRANSPARENT, L"STATIC", text.c_str(), style, Scale(x),
                                     Scale(y), Scale(width), Scale(height), panel, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Black is stored as null here, which PanelProc reads back as the same 0, so this property needs
  // no offset.
  SetPropW(label, kTextColour, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(colour)));
  return label;
}

void SetLabelText(HWND label, const std::wstring& text) {
  // An unchanged text skips the synchronous redraw below, and with it a flicker.
  if (WindowText(label) == text) return;
  SetWindowTextW(label, text.c_str());
  // The label paints no background of its own, so the new text would lie over the old one. The
  // panel is made to erase and redraw the label's area, given in the panel's own coordinates.
  const HWND panel = GetParent(label);
  RECT area;
  GetWindowRect(label, &area);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&area), 2);
  RedrawWindow(panel, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

HWND CreateButton(HWND parent, int id, const std::wstring& text, int x, int y, int width,
                  int height, HFONT font, bool default_button) {
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | (default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  const HWND button = CreateWindowExW(
      0, L"BUTTON", text.c_str(), style, Scale(x), Scale(y), Scale(width), Scale(height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return button;
}

void AddCheckMark(HWND button) {
  // Drawn once at the screen's scale and shared by the buttons that show it, so it must outlive
  // them and is not destroyed.
  static const HICON icon = MakeCheckMark(Scale(16));
  SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void SetControlBackground(HWND control, COLORREF colour) {
  // Stored plus one, so that black is not taken for "none".
  SetPropW(control, kBackground, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(colour) + 1));
}

std::wstring WindowText(HWND window) {
  // The reported length leaves out the terminating null and can exceed the real one, hence the
  // extra character and the cut to the count copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(),
                                                      static_cast<int>(text.size()))));
  return text;
}

void CentreOnScreen(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The work area need not start at zero, as on a second monitor, so its origin is added. From 0
  // to 1920, a window 400 wide lands at 760.
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF ToColorRef(desktop::Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

Controls BuildControls(HWND window, const desktop::WindowLayout& layout,
                       const std::map<std::string_view, int>& ids) {
  Controls made;
  for (const desktop::Control& control : layout.controls) {
    // A parent must come before its children in the layout: at throws std::out_of_range for a name
    // that has not been made yet.
    const HWND parent = control.parent.empty() ? window : made.at(control.parent);
    made[control.name] = MakeControl(parent, control, IdOf(control, ids));
  }
  return made;
}

}  // namespace tha::win32
