#pragma once
// The rubber band of a selection drag: it spans the press point and the current point, and a
// drag only starts once the pointer has moved a little, so a plain click stays a click.

#include <QPoint>
#include <QRect>
#include <QtGlobal>

namespace zr::controls {

class RubberBand {
 public:
  void press(QPoint at) {
    start_ = current_ = at;
    pressed_ = true;
    dragging_ = false;
  }
  // Returns true while a drag is on.
  bool move(QPoint to) {
    if (!pressed_) {
      return false;
    }
    current_ = to;
    if (!dragging_ && (current_ - start_).manhattanLength() >= kStartDistance) {
      dragging_ = true;
    }
    return dragging_;
  }
  // Ends the press; true when it was a drag (the caller then selects by rect()).
  bool release(QPoint at) {
    const bool wasDrag =
        pressed_ && (dragging_ || (at - start_).manhattanLength() >= kStartDistance);
    current_ = at;
    pressed_ = dragging_ = false;
    return wasDrag;
  }
  bool dragging() const { return dragging_; }
  bool pressed() const { return pressed_; }
  // Left and top the smaller coordinates, right and bottom the larger.
  QRect rect() const {
    return QRect(QPoint(qMin(start_.x(), current_.x()), qMin(start_.y(), current_.y())),
                 QPoint(qMax(start_.x(), current_.x()), qMax(start_.y(), current_.y())));
  }

 private:
  static constexpr int kStartDistance = 4;
  QPoint start_;
  QPoint current_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace zr::controls
