// The two windows as drawn: each control's place, text, font and colours, in the order the
// controls are made, which is their tab order. The Qt and the Win32 windows both build from these
// tables. Places are given at 96 dots per inch; the Win32 program scales them for its screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tha::desktop {

// The program's title: it captions every message of both desktop programs.
inline constexpr char kApplicationTitle[] = "TransHoradexAulexa";

// The help context of the main window, its panels and buttons, and of the template dialog.
inline constexpr int kMainWindowHelpContext = 3;

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
  std::string_view face{};
  int points = 0;
  bool bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// "MS Sans Serif" 8 points, the windows' own font.
inline constexpr Font kDialogFont{"MS Sans Serif", 8, false};

enum class ControlKind {
  kPanel,     // a background painted from top to bottom in three colours
  kLabel,     // transparent over its panel
  kButton,
  kComboBox,  // editable, without completion
  kListBox,
};

struct Control {
  std::string_view name{};    // the component's name
  std::string_view parent{};  // the panel it lies on; empty for the window itself
  ControlKind kind = ControlKind::kLabel;
  Rect place{};               // within the parent
  std::string_view text{};    // UTF-8
  Font font = kDialogFont;
  // A label's text; none for the colour scheme's window text (black in the classic scheme).
  std::optional<Colour> colour{};
  std::optional<Colour> field{};      // an edit field's background
  std::array<Colour, 3> gradient{};   // a panel's top, middle and bottom
  bool wrap = false;                  // a label breaks at blanks within its width
  bool check_mark = false;            // the green check mark of an OK button
  bool default_button = false;        // Enter presses it
};

struct WindowLayout {
  std::string_view name{};   // the window's component name
  std::string_view caption{};
  int client_width = 0;
  int client_height = 0;
  // Where the window's frame lies on the screen; none to centre it.
  std::optional<std::array<int, 2>> position{};
  std::span<const Control> controls{};

  // The control of that name; every name the windows ask for is in the table.
  const Control& operator[](std::string_view control) const;
};

// TMForm.
const WindowLayout& MainFormLayout();
// TPlantillas.
const WindowLayout& PlantillasLayout();

// The sizes of the main window's right half (Draw3D3) and bottom band (Draw3D1) for its client
// area: inside a larger host they reach its edges, never smaller than drawn; the controls stay
// where they are. `scale` turns a length at 96 dots per inch into the client area's units.
struct StretchedPanels {
  int draw3d3_width = 0;
  int draw3d3_height = 0;
  int draw3d1_width = 0;
  int draw3d1_height = 0;
  friend bool operator==(const StretchedPanels&, const StretchedPanels&) = default;
};
StretchedPanels MainFormPanels(int client_width, int client_height, int (*scale)(int));

}  // namespace tha::desktop
