/*
 * Lets a held key repeat at the page's chosen delay and rate. Key presses start a timer that first
 * waits the delay, then resends the key at the rate's interval; key release, focus loss or a new
 * key press stops it. Desktop auto-repeat events are swallowed so only the timer repeats.
 */
#include "pages/repeat_try_field.h"

#include <QKeyEvent>
#include <algorithm>

#include "core/devices/keyboard_system.h"

namespace zr::pages {
namespace {

// Repeats per second at rate 0 and at the highest rate, as desktop keyboard settings count.
constexpr double kSlowestPerSecond = 2.5;
constexpr double kFastestPerSecond = 30.0;

}  // namespace

RepeatTryField::RepeatTryField(QWidget* parent) : QLineEdit(parent) {
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &RepeatTryField::repeatHeldKey);
}

void RepeatTryField::setRepeat(int delayMs, int rate) {
  delayMs_ = std::max(0, delayMs);
  const int clamped = std::clamp(rate, 0, devices::keyboard::kRepeatRateMax);
  const double perSecond = kSlowestPerSecond + (kFastestPerSecond - kSlowestPerSecond) * clamped /
                                                   devices::keyboard::kRepeatRateMax;
  intervalMs_ = std::max(1, static_cast<int>(1000.0 / perSecond + 0.5));
}

void RepeatTryField::keyPressEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    event->accept();  // the field repeats by itself
    return;
  }
  // A new press ends any earlier key's repeat before this key is handled.
  stop();
  QLineEdit::keyPressEvent(event);
  // Only keys that type something repeat; a shortcut or a modifier does not.
  if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    heldKey_ = event->key();
    heldModifiers_ = event->modifiers();
    heldText_ = event->text();
    // The first timeout comes after the delay; repeatHeldKey then switches the timer to the repeat
    // interval.
    timer_.start(delayMs_);
  }
}

void RepeatTryField::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat() && heldKey_ != 0 && event->key() == heldKey_) {
    stop();
  }
  QLineEdit::keyReleaseEvent(event);
}

void RepeatTryField::focusOutEvent(QFocusEvent* event) {
  stop();
  QLineEdit::focusOutEvent(event);
}

void RepeatTryField::repeatHeldKey() {
  if (heldKey_ == 0) {
    stop();
    return;
  }
  timer_.setInterval(intervalMs_);
  // Marked as auto-repeat and handed straight to QLineEdit, bypassing this class's override, which
  // would drop it.
  QKeyEvent repeat(QEvent::KeyPress, heldKey_, heldModifiers_, heldText_, true);
  QLineEdit::keyPressEvent(&repeat);
}

void RepeatTryField::stop() {
  timer_.stop();
  heldKey_ = 0;
}

}  // namespace zr::pages
