/*
 * Paints a key cap in layers, each over the last: the face by press and hover state, the LED tint
 * while lit, the text, then the unset dot, the set outline, the selection outline and the focus
 * ring. Every setter only stores and repaints. The double click is the one event turned into a
 * signal of its own.
 */
#include "controls/device_key_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/palette.h"

namespace zr::controls {

DeviceKeyButton::DeviceKeyButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void DeviceKeyButton::setLit(bool lit) {
  lit_ = lit;
  update();
}

void DeviceKeyButton::setLightColour(QColor colour, int strength) {
  colour_ = colour;
  // Strength is held within 0 to 255 so it can serve directly as an alpha.
  strength_ = std::clamp(strength, 0, 255);
  update();
}

void DeviceKeyButton::setKeySetHidden(bool hidden) {
  keySetHidden_ = hidden;
  update();
}

void DeviceKeyButton::setKeyUnsetHidden(bool hidden) {
  keyUnsetHidden_ = hidden;
  update();
}

void DeviceKeyButton::setSelectedByArea(bool selected) {
  selectedByArea_ = selected;
  update();
}

void DeviceKeyButton::paintEvent(QPaintEvent*) {
  using namespace palette;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  // Status: the cap, lighter while hovered or pressed.
  QColor face = color(kRaised);
  // Pressed takes precedence over hover.
  if (isDown()) {
    face = color(kPanel);
  } else if (underMouse()) {
    face = color(kBorder);
  }
  p.setPen(QPen(color(isEnabled() ? kBorder : kPanel), 1));
  p.setBrush(face);
  p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
  // Light: the colour tinted over the cap, as strong as the LED.
  if (lit_ && strength_ > 0) {
    QColor glow = colour_;
    // The fill is at three quarters of the strength and the outline at full strength: strength 200
    // gives a fill alpha of 150 and an outline alpha of 200.
    glow.setAlpha(strength_ * 3 / 4);
    p.setPen(QPen(QColor(colour_.red(), colour_.green(), colour_.blue(), strength_), 1.5));
    p.setBrush(glow);
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), kButtonRadius - 1, kButtonRadius - 1);
  }
  if (!text().isEmpty()) {
    p.setPen(color(isEnabled() ? kText : kDisabled));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text());
  }
  // Key-unset mark: a dot in the corner; key-set mark: an accent outline.
  if (!keyUnsetHidden_) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(kWarning));
    p.drawEllipse(QPointF(r.right() - 5, r.top() + 5), 2.5, 2.5);
  }
  if (!keySetHidden_) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(kAccent), 2));
    p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
  }
  // Being checked and being selected by area share the same focus-coloured outline, drawn just
  // outside the cap.
  if (selectedByArea_ || isChecked()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(kFocus), 2));
    p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), kButtonRadius, kButtonRadius);
  }
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(kFocus), 1, Qt::DotLine));
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 2, 2);
  }
}

void DeviceKeyButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    // isDown() reads true while doubleClicked handlers run. The event then ends here instead of
    // reaching QAbstractButton.
    setDown(true);
    emit doubleClicked();
    setDown(false);
    update();
    return;
  }
  QAbstractButton::mouseDoubleClickEvent(event);
}

}  // namespace zr::controls
