/*
 * Two painted controls for picking a colour in HSV. HueSaturationField maps x to hue 0-359 and y
 * to saturation 255 (top) down to 0 (bottom), and keeps a rendered image of that gradient that
 * resizeEvent drops. ValueSlider maps y to value 255-0 over a gradient from the current hue and
 * saturation to black. Both clamp what the mouse or arrow keys give, store it, repaint and emit
 * picked; their setters only store and repaint.
 */
#include "pages/colour_field.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/palette.h"

namespace zr::pages {
namespace {

constexpr qreal kInset = 7;  // the marker ring (radius 5, 3-pixel outline) stays inside

void drawFocus(QPainter& p, const QWidget& w) {
  if (w.hasFocus()) {
    p.setPen(QPen(QColor::fromRgb(controls::palette::kFocus), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the two-pixel pen stays inside the widget.
    p.drawRoundedRect(QRectF(w.rect()).adjusted(1, 1, -1, -1), 4, 4);
  }
}

}  // namespace

HueSaturationField::HueSaturationField(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(160, 100);
  setCursor(Qt::CrossCursor);
}

void HueSaturationField::setHueSaturation(int hue, int saturation) {
  hue_ = std::clamp(hue, 0, 359);
  saturation_ = std::clamp(saturation, 0, 255);
  update();
}

QRectF HueSaturationField::field() const {
  return QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
}

void HueSaturationField::resizeEvent(QResizeEvent* event) {
  cache_ = QImage();
  QWidget::resizeEvent(event);
}

void HueSaturationField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF f = field();
  const qreal ratio = devicePixelRatioF();
  if (cache_.isNull()) {
    // Hue across, saturation falling from the top; one pixel per device pixel, made once.
    const QSize size = (f.size() * ratio).toSize();
    // One image pixel per device pixel; setDevicePixelRatio below makes drawImage paint it back at
    // the logical size.
    cache_ = QImage(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(cache_.scanLine(y));
      // max(1, ...) keeps a one-pixel-high image from dividing by zero; with height 101, row 50
      // gets saturation 255 - 50*255/100 = 128.
      const int s = 255 - y * 255 / std::max(1, size.height() - 1);
      for (int x = 0; x < size.width(); ++x) {
        line[x] = QColor::fromHsv(x * 359 / std::max(1, size.width() - 1), s, 255).rgb();
      }
    }
    cache_.setDevicePixelRatio(ratio);
  }
  QPainterPath clip;
  clip.addRoundedRect(f, 4, 4);
  p.save();
  p.setClipPath(clip);
  p.drawImage(f.topLeft(), cache_);
  p.restore();
  // Inverse of pickAt: hue 180 on a 186-wide field sits 180*186/359, about 93.3 pixels from the
  // left.
  const QPointF marker(f.left() + hue_ * f.width() / 359.0,
                       f.top() + (255 - saturation_) * f.height() / 255.0);
  p.setBrush(Qt::NoBrush);
  // A black ring under a thinner white one keeps the marker visible on both light and dark parts
  // of the field.
  p.setPen(QPen(Qt::black, 3));
  p.drawEllipse(marker, 5, 5);
  p.setPen(QPen(Qt::white, 1.5));
  p.drawEllipse(marker, 5, 5);
  drawFocus(p, *this);
}

void HueSaturationField::pickAt(QPointF point) {
  const QRectF f = field();
  // Points past the field's edge while dragging are clamped, keeping the result in range; a click
  // 93 pixels into a 186-wide field gives qRound(93*359/186) = qRound(179.5) = 180.
  const qreal x = std::clamp(point.x(), f.left(), f.right());
  const qreal y = std::clamp(point.y(), f.top(), f.bottom());
  setHueSaturation(qRound((x - f.left()) * 359 / f.width()),
                   255 - qRound((y - f.top()) * 255 / f.height()));
  emit picked(hue_, saturation_);
}

void HueSaturationField::mousePressEvent(QMouseEvent* event) {
  pickAt(event->position());
}

void HueSaturationField::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    pickAt(event->position());
  }
}

void HueSaturationField::keyPressEvent(QKeyEvent* event) {
  int h = hue_;
  int s = saturation_;
  switch (event->key()) {
    case Qt::Key_Left:
      h = std::max(0, h - 3);
      break;
    case Qt::Key_Right:
      h = std::min(359, h + 3);
      break;
    case Qt::Key_Up:
      s = std::min(255, s + 4);
      break;
    case Qt::Key_Down:
      s = std::max(0, s - 4);
      break;
    // Other keys go on to QWidget so Tab and similar keys keep working.
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  setHueSaturation(h, s);
  emit picked(hue_, saturation_);
}

ValueSlider::ValueSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFixedWidth(20);
  setMinimumHeight(100);
}

// Only sets the colour at the top of the gradient; the values are not clamped here.
void ValueSlider::setHueSaturation(int hue, int saturation) {
  hue_ = hue;
  saturation_ = saturation;
  update();
}

void ValueSlider::setValue(int value) {
  value_ = std::clamp(value, 0, 255);
  update();
}

void ValueSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF f = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
  QLinearGradient g(f.topLeft(), f.bottomLeft());
  g.setColorAt(0, QColor::fromHsv(hue_, saturation_, 255));
  g.setColorAt(1, Qt::black);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(f, 3, 3);
  const qreal y = f.top() + (255 - value_) * f.height() / 255.0;
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(0, y), QPointF(width(), y));
  drawFocus(p, *this);
}

void ValueSlider::pickAt(qreal y) {
  const QRectF f = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
  // With a 100-pixel-high track, y half way down gives 255 - qRound(127.5) = 127.
  setValue(255 - qRound((std::clamp(y, f.top(), f.bottom()) - f.top()) * 255 / f.height()));
  emit picked(value_);
}

void ValueSlider::mousePressEvent(QMouseEvent* event) {
  pickAt(event->position().y());
}

void ValueSlider::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    pickAt(event->position().y());
  }
}

void ValueSlider::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    // Steps of 5, clamped to 0-255 by setValue.
    setValue(value_ + (event->key() == Qt::Key_Up ? 5 : -5));
    emit picked(value_);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zr::pages
