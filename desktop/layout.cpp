/*
 * Describes two windows as constant data: each control's name, parent, kind, place, text and
 * colours. The accessors hand out one shared layout per window, and a control is found in it by
 * its name. MainFormPanels starts from the drawn places of two main form panels and works out the
 * sizes they take when the client area is larger than drawn.
 */
#include "desktop/layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tha::desktop {
namespace {

constexpr Colour kWhite{0xFF, 0xFF, 0xFF};
constexpr Colour kOrangeYellow{0xF9, 0xD3, 0x7D};
constexpr Colour kPalePeach{0xFF, 0xEE, 0xDD};
constexpr Colour kRed{0xFF, 0x00, 0x00};
constexpr Colour kMaroon{0x80, 0x00, 0x00};
constexpr Colour kYellow{0xFF, 0xFF, 0x00};

constexpr Font kHeading{"Arial", 12, true};
constexpr Font kDialogBold{"MS Sans Serif", 8, true};

// A place is x, y, width and height, measured inside the parent: Label4 at x 8 in Draw3D3, itself
// at 316, lies at 324 in the window. The upper panels end at 169 and the band begins at 168, so
// they overlap by one row. Parents are listed before their children.
constexpr Control kMainFormControls[] = {
    {.name = "Draw3D2", .kind = ControlKind::kPanel, .place = {1, 0, 315, 169},
     .gradient = {kOrangeYellow, kWhite, kPalePeach}},
    {.name = "Label3", .parent = "Draw3D2", .place = {24, 24, 265, 57},
     .text = "Transformar datos desde Aulexa hacia Horadex ", .font = kHeading, .wrap = true},
    {.name = "BExportar", .parent = "Draw3D2", .kind = ControlKind::kButton,
     .place = {96, 120, 89, 25}, .text = "Aceptar", .check_mark = true},

    {.name = "Draw3D3", .kind = ControlKind::kPanel, .place = {316, 0, 317, 169},
     .gradient = {kOrangeYellow, kWhite, kPalePeach}},
    {.name = "Label4", .parent = "Draw3D3", .place = {8, 24, 305, 57},
     .text = "Transformar datos desde Horadex hacia Aulexa", .font = kHeading, .wrap = true},
    {.name = "BImportar", .parent = "Draw3D3", .kind = ControlKind::kButton,
     .place = {96, 120, 89, 25}, .text = "Aceptar", .check_mark = true},

    {.name = "Draw3D1", .kind = ControlKind::kPanel, .place = {0, 168, 633, 97},
     .gradient = {Colour{0xC2, 0xCD, 0xFE}, Colour{0xCF, 0xF2, 0xFE}, Colour{0xCC, 0xD8, 0xE6}}},
    {.name = "Button1", .parent = "Draw3D1", .kind = ControlKind::kButton,
     .place = {48, 40, 75, 25}, .text = "F1 Ayuda"},
    {.name = "BClose", .parent = "Draw3D1", .kind = ControlKind::kButton,
     .place = {256, 32, 89, 25}, .text = "&Salir"},
    {.name = "Label1", .parent = "Draw3D1", .place = {8, 72, 230, 13},
     .text = "TransHoradexAulexa para HX11 V-1.0", .font = kDialogBold, .colour = kRed},
};

// Same values as kHeading. The maroon is not part of the font: each control that wants it sets its
// own colour.
constexpr Font kMaroonFont{"Arial", 12, true};

// Label1 is also a name in the main form's table, so names identify a control only within one
// window.
constexpr Control kPlantillasControls[] = {
    // Sky blue through white to the classic scheme's inactive-caption text colour.
    {.name = "Draw3D4", .kind = ControlKind::kPanel, .place = {0, 0, 370, 200},
     .gradient = {Colour{0xA6, 0xCA, 0xF0}, kWhite, Colour{0xD4, 0xD0, 0xC8}}},
    {.name = "BitBtnContinuar", .parent = "Draw3D4", .kind = ControlKind::kButton,
     .place = {255, 165, 89, 25}, .text = "Continuar", .font = kDialogBold, .check_mark = true,
     .default_button = true},
    {.name = "ComboBoxPlantilla", .parent = "Draw3D4", .kind = ControlKind::kComboBox,
     .place = {8, 49, 81, 21}, .font = kDialogBold, .field = kYellow},
    {.name = "ListBox1", .parent = "Draw3D4", .kind = ControlKind::kListBox,
     .place = {152, 47, 193, 114}},
    {.name = "LabelPlantillas", .parent = "Draw3D4", .place = {16, 2, 321, 33},
     .text = "Seleccione la Plantilla Horaria que quiere aplicar a su Horario en Horadex.",
     .font = {"Arial", 10, true}, .wrap = true},
    {.name = "LabelNombre", .parent = "Draw3D4", .place = {9, 76, 120, 23}, .text = "-",
     .font = kMaroonFont, .colour = kMaroon},
    {.name = "LabelPlanFec1", .parent = "Draw3D4", .place = {9, 106, 120, 23}, .text = "-",
     .font = kMaroonFont, .colour = kMaroon},
    {.name = "LabelPlanFec2", .parent = "Draw3D4", .place = {9, 138, 120, 23}, .text = "-",
     .font = kMaroonFont, .colour = kMaroon},
    {.name = "Label1", .parent = "Draw3D4", .place = {215, 30, 67, 18}, .text = "HORAS",
     .font = kMaroonFont, .colour = kMaroon},
};

}  // namespace

// A linear search by exact, case-sensitive name, where the first match wins. An unknown name
// throws, so renaming a control in a table also means changing the lookups that use its name, such
// as those in MainFormPanels.
const Control& WindowLayout::operator[](std::string_view control) const {
  const auto found = std::find_if(controls.begin(), controls.end(),
                                  [&](const Control& c) { return c.name == control; });
  if (found == controls.end()) {
    throw std::out_of_range("No control " + std::string(control) + " in " + std::string(name));
  }
  return *found;
}

const WindowLayout& MainFormLayout() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference and to the controls found through it.
  static const WindowLayout layout{"MForm", "Exportar e importar datos entre Horadex y Aulexa",
                                   632, 266, std::nullopt, kMainFormControls};
  return layout;
}

const WindowLayout& PlantillasLayout() {
  // 378 by 227 outside with the classic Windows frame (4 pixels, a caption of 23).
  static const WindowLayout layout{"Plantillas", "Plantillas Horarias", 370, 200,
                                   std::array<int, 2>{368, 228}, kPlantillasControls};
  return layout;
}

// `scale` turns drawn pixels into screen pixels, while the client sizes are already in screen
// pixels. Each max keeps a panel from shrinking below its drawn size. Unscaled at 632 by 266, the
// right panel is max(317, 632 - 315) = 317 wide and the band 633 by 97, just as drawn. At 800 by
// 400 they become 485 wide and 801 by 231. The right panel's height is only scaled, since the band
// takes the extra height.
StretchedPanels MainFormPanels(int client_width, int client_height, int (*scale)(int)) {
  const Rect right = MainFormLayout()["Draw3D3"].place;
  const Rect band = MainFormLayout()["Draw3D1"].place;
  // As drawn, both panels reach one pixel past the client area's right edge, and the band stops
  // one pixel short of its bottom.
  return {std::max(scale(right.width), client_width - scale(right.x - 1)), scale(right.height),
          std::max(scale(band.width), client_width + scale(1 - band.x)),
          std::max(scale(band.height), client_height - scale(band.y + 1))};
}

}  // namespace tha::desktop
