/*
 * Draws two picture controls on the shared palette. ImageButton fills a rounded panel with its
 * picture, cropped to cover, and while hovered adds a round delete mark; a release on that mark
 * emits deleteClicked instead of the ordinary click. PannableImage shows a window of its picture
 * at one-to-one scale, and the user drags that window around. Every change to its picture, size or
 * drag passes through clampSource, so source_ always stays inside the picture.
 */
#include "controls/image_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/palette.h"

namespace zr::controls {

// Hover and mouse tracking deliver move events without a pressed button, which mouseMoveEvent
// needs to keep overDelete_ current.
ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void ImageButton::setImage(const QPixmap& image) {
  image_ = image;
  update();
}

void ImageButton::setDeleteEnabled(bool enabled) {
  deleteEnabled_ = enabled;
  update();
}

// Anchored to the bottom-right corner so it follows resizes; at the 120x80 size hint it is (90,
// 51, 20, 20).
QRect ImageButton::deleteArea() const {
  return {width() - 30, height() - 29, 20, 20};
}

bool ImageButton::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
  const bool over = deleteEnabled_ && deleteArea().contains(event->position().toPoint());
  if (over != overDelete_) {
    overDelete_ = over;
    update();
  }
  QAbstractButton::mouseMoveEvent(event);
}

// isDown() ties the delete to a press that began on this button; returning before the base handler
// keeps clicked() from firing as well.
void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && isDown() && deleteEnabled_ &&
      deleteArea().contains(event->position().toPoint())) {
    setDown(false);
    update();
    emit deleteClicked();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void ImageButton::paintEvent(QPaintEvent*) {
  using namespace palette;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath clip;
  clip.addRoundedRect(r, kPanelRadius, kPanelRadius);
  p.setClipPath(clip);
  p.fillRect(r, color(kRaised));
  if (!image_.isNull()) {
    // Expanding covers the panel and the clip crops the rest: a 300x100 picture in a 118x78 panel
    // scales by 0.78 to 234x78 and loses 58 pixels on each side.
    const QSizeF s = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
    p.drawPixmap(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), image_,
                 QRectF(image_.rect()));
  }
  // The border is stroked on the clip's own outline, so with the clip on, its outer half would be
  // cut away.
  p.setClipping(false);
  const bool hot = underMouse();
  // Checked wins over focus, focus over hover; the pen is 2 wide only when checked or focused.
  QColor edge = color(isChecked() ? kAccent : (hasFocus() ? kFocus : (hot ? kDimText : kBorder)));
  p.setPen(QPen(edge, isChecked() || hasFocus() ? 2 : 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, kPanelRadius, kPanelRadius);
  if (hot && deleteEnabled_) {
    const QRectF d = deleteArea();
    p.setPen(Qt::NoPen);
    p.setBrush(color(overDelete_ ? kAccentHover : kWindow));
    p.drawEllipse(d);
    p.setPen(QPen(color(kText), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF x = d.adjusted(6.5, 6.5, -6.5, -6.5);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
  }
}

PannableImage::PannableImage(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::OpenHandCursor);
}

void PannableImage::setImage(const QPixmap& image) {
  image_ = image;
  source_ = QRect(QPoint(0, 0), size());
  clampSource();
  update();
}

// The window is the widget's size but never larger than the picture: a 400x300 picture in a
// 200x140 widget lets x run 0-200 and y 0-160, while a picture that fits is pinned at 0, 0.
void PannableImage::clampSource() {
  const QSize shown(std::min(width(), image_.width()), std::min(height(), image_.height()));
  const int x = std::clamp(source_.x(), 0, std::max(0, image_.width() - shown.width()));
  const int y = std::clamp(source_.y(), 0, std::max(0, image_.height() - shown.height()));
  source_ = QRect(QPoint(x, y), shown);
}

void PannableImage::resizeEvent(QResizeEvent* event) {
  clampSource();
  QWidget::resizeEvent(event);
}

void PannableImage::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton) {
    dragging_ = true;
    last_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
  }
}

void PannableImage::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    return;
  }
  const QPoint now = event->position().toPoint();
  // The picture follows the pointer: the visible part moves the other way.
  source_.translate(last_ - now);
  last_ = now;
  clampSource();
  update();
}

// Any button's release ends the drag.
void PannableImage::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
}

void PannableImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), palette::kPanelRadius, palette::kPanelRadius);
  p.setClipPath(clip);
  p.fillRect(rect(), palette::color(palette::kPanel));
  if (!image_.isNull()) {
    // Drawn one-to-one from the top-left, so a picture smaller than the widget leaves panel colour
    // to its right and below.
    p.drawPixmap(QRect(QPoint(0, 0), source_.size()), image_, source_);
  }
}

}  // namespace zr::controls
