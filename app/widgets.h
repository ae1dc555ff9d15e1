// The two pieces of look the windows share: the gradient panels behind their controls and the
// check-mark glyph of their OK buttons.
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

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

}  // namespace tha::app
