/*
 * Draws a ring whose accent arc follows sweepDegrees for the stored value and range, with a label
 * in the middle. Every setter only stores its value and repaints.
 */
#include "controls/circle_progress.h"

#include <QPainter>
#include <algorithm>

#include "controls/palette.h"

namespace zr::controls {

CircleProgress::CircleProgress(QWidget* parent) : QWidget(parent) {}

int CircleProgress::sweepDegrees(int value, int minimum, int maximum) {
  const long long range = static_cast<long long>(maximum) - minimum;
  if (range == 0) {
    return 0;
  }
  // Divides the value itself by the range: value 50 with range 0 to 100 gives 180. The 64-bit
  // product keeps value * 360 from overflowing, and negative results clamp to 0.
  const long long degrees = static_cast<long long>(value) * 360 / range;
  return static_cast<int>(std::clamp(degrees, 0LL, 360LL));
}

void CircleProgress::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  update();
}

void CircleProgress::setValue(int value) {
  value_ = value;
  update();
}

void CircleProgress::setText(const QString& text) {
  text_ = text;
  update();
}

void CircleProgress::paintEvent(QPaintEvent*) {
  using namespace palette;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  // The stroke is a tenth of the side, at least 4 pixels. The ring is inset by half a stroke plus
  // one pixel so the stroke stays inside the widget.
  const qreal thickness = std::max(4.0, side / 10);
  const QRectF ring =
      QRectF((width() - side) / 2, (height() - side) / 2, side, side)
          .adjusted(thickness / 2 + 1, thickness / 2 + 1, -thickness / 2 - 1, -thickness / 2 - 1);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color(kBorder), thickness, Qt::SolidLine, Qt::FlatCap));
  p.drawEllipse(ring);
  const int degrees = sweep();
  if (degrees > 0) {
    p.setPen(
        QPen(color(kAccent), thickness, Qt::SolidLine, degrees < 360 ? Qt::RoundCap : Qt::FlatCap));
    p.drawArc(ring, 90 * 16, -degrees * 16);  // from the top, clockwise
  }
  // Without custom text, the label is the share of a full turn: 180 degrees shows "50%".
  const QString label = text_.isEmpty() ? QStringLiteral("%1%").arg(degrees * 100 / 360) : text_;
  QFont f = font();
  f.setPixelSize(std::max(9, static_cast<int>(side / 5)));
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(color(kText));
  p.drawText(rect(), Qt::AlignCenter, label);
}

}  // namespace zr::controls
