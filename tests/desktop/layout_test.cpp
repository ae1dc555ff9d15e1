// The layout table both programs build their windows from: controls on panels that exist and
// inside them, the tab order, and the panels that follow a larger host.
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/layout.h"

namespace tha::test {
namespace {

using desktop::ControlKind;
using desktop::Rect;
using desktop::WindowLayout;

const WindowLayout* const kWindows[] = {&desktop::MainFormLayout(), &desktop::PlantillasLayout()};

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= outer.width &&
         inner.y + inner.height <= outer.height;
}

TEST(Layout, EveryControlLiesOnAPanelMadeBeforeIt) {
  for (const WindowLayout* window : kWindows) {
    std::set<std::string_view> made;
    for (const desktop::Control& control : window->controls) {
      EXPECT_TRUE(made.insert(control.name).second) << control.name << " twice";
      if (control.kind == ControlKind::kPanel) {
        EXPECT_TRUE(control.parent.empty()) << control.name;
        continue;
      }
      ASSERT_TRUE(made.count(control.parent)) << control.name << " before its panel";
      const desktop::Control& panel = (*window)[control.parent];
      EXPECT_EQ(panel.kind, ControlKind::kPanel) << control.name;
      EXPECT_TRUE(Contains(panel.place, control.place)) << control.name << " leaves its panel";
    }
  }
}

// Both programs make the controls in the table's order, which is the order Tab visits them.
TEST(Layout, TheTabOrderIsTheTablesOrder) {
  const struct {
    const WindowLayout* window;
    std::vector<std::string_view> tab_order;
  } cases[] = {
      {&desktop::MainFormLayout(), {"BExportar", "BImportar", "Button1", "BClose"}},
      {&desktop::PlantillasLayout(), {"BitBtnContinuar", "ComboBoxPlantilla", "ListBox1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> focusable;
    for (const desktop::Control& control : c.window->controls) {
      if (control.kind != ControlKind::kPanel && control.kind != ControlKind::kLabel) {
        focusable.push_back(control.name);
      }
    }
    EXPECT_EQ(focusable, c.tab_order) << c.window->name;
  }
  EXPECT_THROW(desktop::MainFormLayout()["ListBox1"], std::out_of_range);
}

// Inside a larger host the right half and the bottom band reach its edges as they reach the
// drawn window's; never smaller than drawn. The Win32 program works in screen pixels.
TEST(Layout, TheMainWindowsPanelsFollowItsClientArea) {
  const auto as_drawn = [](int length) { return length; };
  const auto at_150_percent = [](int length) { return (length * 3 + 1) / 2; };
  const struct {
    int width;
    int height;
    int (*scale)(int);
    desktop::StretchedPanels panels;
  } cases[] = {
      {632, 266, as_drawn, {317, 169, 633, 97}},
      {800, 500, as_drawn, {485, 169, 801, 331}},
      {500, 200, as_drawn, {317, 169, 633, 97}},
      {948, 399, at_150_percent, {476, 254, 950, 146}},
      {1200, 750, at_150_percent, {727, 254, 1202, 496}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::MainFormPanels(c.width, c.height, c.scale), c.panels)
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace tha::test
