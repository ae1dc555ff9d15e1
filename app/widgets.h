// The pieces of look the windows share: the gradient panels behind their controls, the
// check-mark glyph of their OK buttons, and the controls made from a window's layout table.
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include "desktop/layout.h"

namespace tha::app {

// A panel painted from top to bottom in three colours; it only serves as a background.
class GradientPanel : public QWidget {
  Q_OBJECT

 public:
  GradientPanel(QColor top, QColor middle, QColor bottom, QWidget* parent);

  QColor Top() const { return top_; }
  QColor Middle() const { return middle_; }
  QColor Bottom() const { return bottom_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor top_;
  QColor middle_;
  QColor bottom_;
};

// The green check mark of an OK button.
QIcon CheckMarkIcon();

QColor ToQColor(desktop::Colour colour);
QFont ToQFont(const desktop::Font& font);

// Makes the controls of `layout` in `window`, in the table's order, each named as its component;
// the window finds them by name.
void BuildControls(QWidget* window, const desktop::WindowLayout& layout);

}  // namespace tha::app
