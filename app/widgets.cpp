/*
 * Turns a window's layout table into Qt widgets and supplies the drawing and conversions they
 * share. BuildControls walks the table in order, looks up each entry's parent by object name, lets
 * MakeControl create the widget for its kind, and then sets name, geometry and font itself. Since
 * a parent is found among widgets already made, a container has to stand before its contents in
 * the table. Qt's parent owns each child, so nothing here deletes a widget.
 */
#include "app/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace tha::app {
namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakeControl(const desktop::Control& control, QWidget* parent) {
  switch (control.kind) {
    case desktop::ControlKind::kPanel:
      return new GradientPanel(ToQColor(control.gradient[0]), ToQColor(control.gradient[1]),
                               ToQColor(control.gradient[2]), parent);
    case desktop::ControlKind::kLabel: {
      auto* label = new QLabel(FromView(control.text), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(control.wrap);
      if (control.colour) {
        // The palette is copied, changed in one role and set back, so the other roles keep their
        // colours.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(*control.colour));
        label->setPalette(palette);
      }
      return label;
    }
    case desktop::ControlKind::kButton: {
      auto* button = new QPushButton(FromView(control.text), parent);
      if (control.check_mark) button->setIcon(CheckMarkIcon());
      button->setDefault(control.default_button);
      return button;
    }
    case desktop::ControlKind::kComboBox: {
      auto* combo = new QComboBox(parent);
      // Editable has to come first: it creates the line edit and Qt's default completer, which the
      // next call then removes. NoInsert keeps Enter from adding typed text to the list.
      combo->setEditable(true);
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);
      if (control.field) {
        QPalette palette = combo->palette();
        palette.setColor(QPalette::Base, ToQColor(*control.field));
        combo->setPalette(palette);
      }
      return combo;
    }
    case desktop::ControlKind::kListBox:
      return new QListWidget(parent);
  }
  return nullptr;
}

}  // namespace

GradientPanel::GradientPanel(QColor top, QColor middle, QColor bottom, QWidget* parent)
    : QWidget(parent), top_(top), middle_(middle), bottom_(bottom) {}

void GradientPanel::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  // Built at each paint from the current height, so the middle colour stays halfway down after a
  // resize.
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0.0, top_);
  gradient.setColorAt(0.5, middle_);
  gradient.setColorAt(1.0, bottom_);
  painter.fillRect(rect(), gradient);
}

QIcon CheckMarkIcon() {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tick is drawn on a 16-unit square. At size 32 the scale is 2, so the point 2.5, 8.5
    // lands on 5, 17 and the pen grows from 2.6 to 5.2.
    painter.scale(size / 16.0, size / 16.0);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.0, 12.5);
    tick.lineTo(13.5, 3.5);
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPath(tick);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QColor ToQColor(desktop::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

QFont ToQFont(const desktop::Font& font) {
  QFont made(FromView(font.face), font.points);
  made.setBold(font.bold);
  return made;
}

void BuildControls(QWidget* window, const desktop::WindowLayout& layout) {
  for (const desktop::Control& control : layout.controls) {
    // An empty name means the window itself. findChild searches all levels, so a panel inside
    // another panel is found too.
    QWidget* parent =
        control.parent.empty() ? window : window->findChild<QWidget*>(FromView(control.parent));
    QWidget* made = MakeControl(control, parent);
    made->setObjectName(FromView(control.name));
    made->setGeometry(control.place.x, control.place.y, control.place.width,
                      control.place.height);
    made->setFont(ToQFont(control.font));
  }
}

}  // namespace tha::app
