// What the windows share: sizes given at 96 dots per inch and scaled to the screen's, the fonts,
// the gradient panels behind the controls, transparent coloured labels, the check-mark glyph
// of the OK buttons, and the controls made from a window's layout table.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <windows.h>

#include "desktop/layout.h"

namespace tha::win32 {

// The screen's dots per inch, read once (the program declares itself DPI aware).
int ScreenDpi();
// A length laid out at 96 dots per inch, on this screen.
int Scale(int length);
// The inverse, for sizes the windows report.
int Unscale(int length);

// A font by face, points and weight; kept for the program's life.
HFONT Font(const wchar_t* face, int points, bool bold);
// "MS Sans Serif" 8 points, the windows' own font.
HFONT DialogFont(bool bold = false);

// A panel painted from top to bottom in three colours. It forwards its controls' commands to its
// own parent, paints its labels transparently and gives the controls marked by
// SetControlBackground their colour.
HWND CreateGradientPanel(HWND parent, COLORREF top, COLORREF middle, COLORREF bottom, int x, int y,
                         int width, int height);

// A label, transparent over its panel; `wrap` breaks it at blanks within its width.
HWND CreateLabel(HWND panel, const std::wstring& text, int x, int y, int width, int height,
                 HFONT font, COLORREF colour, bool wrap);
// Sets a label's text and repaints the panel beneath it, which a transparent label needs.
void SetLabelText(HWND label, const std::wstring& text);

HWND CreateButton(HWND parent, int id, const std::wstring& text, int x, int y, int width,
                  int height, HFONT font, bool default_button = false);
// The green check mark of an OK button, beside its caption.
void AddCheckMark(HWND button);

// The background that a panel gives `control` (an edit field, a list).
void SetControlBackground(HWND control, COLORREF colour);

// A window's text, UTF-16.
std::wstring WindowText(HWND window);

// Centres `window` on the work area of its screen.
void CentreOnScreen(HWND window);

COLORREF ToColorRef(desktop::Colour colour);

// Makes the controls of `layout` in `window`, in the table's order (the tab order), and returns
// them by name. `ids` gives the command identifier of the controls that send commands.
using Controls = std::map<std::string_view, HWND>;
Controls BuildControls(HWND window, const desktop::WindowLayout& layout,
                       const std::map<std::string_view, int>& ids);

}  // namespace tha::win32
