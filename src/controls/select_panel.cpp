/*
 * Runs a RubberBand from left-button presses on the panel. On release, each DeviceKeyButton below
 * the panel whose rectangle meets the band is marked selected by area and every other one is
 * cleared, then selectEnded is emitted. While a drag is on, paintEvent draws the band as a
 * translucent rectangle in the focus colour.
 */
#include "controls/select_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/device_key_button.h"
#include "controls/palette.h"

namespace zr::controls {

SelectPanel::SelectPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
}

QList<DeviceKeyButton*> SelectPanel::selectedButtons() const {
  QList<DeviceKeyButton*> list;
  for (auto* button : findChildren<DeviceKeyButton*>()) {
    if (button->selectedByArea()) {
      list << button;
    }
  }
  return list;
}

void SelectPanel::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton) {
    band_.press(event->position().toPoint());
  }
  QWidget::mousePressEvent(event);
}

void SelectPanel::mouseMoveEvent(QMouseEvent* event) {
  if (band_.move(event->position().toPoint())) {
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void SelectPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no left press in progress goes to the base class and leaves the selection as it
  // was.
  if (event->button() != Qt::LeftButton || !band_.pressed()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  band_.release(event->position().toPoint());
  // After a plain click the band spans only the press and release points, so only a button under
  // them is marked and every other one is cleared.
  const QRect area = band_.rect();
  for (auto* button : findChildren<DeviceKeyButton*>()) {
    // Each button's rectangle is mapped into the panel's coordinates, so buttons nested inside
    // other children are compared with the band correctly.
    const QRect r(button->mapTo(this, QPoint(0, 0)), button->size());
    button->setSelectedByArea(r.intersects(area));
  }
  update();
  emit selectEnded();
}

void SelectPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!band_.dragging()) {
    return;
  }
  QPainter p(this);
  QColor fill = palette::color(palette::kFocus);
  fill.setAlpha(36);
  p.setBrush(fill);
  p.setPen(QPen(palette::color(palette::kFocus), 1));
  // Inset by half a pixel so the one-pixel pen lands on whole pixels inside the band.
  p.drawRect(QRectF(band_.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace zr::controls
