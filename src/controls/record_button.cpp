/*
 * Animates the recording dot of a push button. A timer calls stepFade, which advances the fade
 * through nextFade and repaints; paintEvent draws the dot with the fade as its alpha while
 * blinking, and opaque and dim otherwise. showEvent and hideEvent start and stop the timer, so it
 * runs only while the button is both blinking and visible.
 */
#include "controls/record_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

#include "controls/palette.h"

namespace zr::controls {

RecordButton::RecordButton(QWidget* parent) : QPushButton(parent) {
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &RecordButton::stepFade);
}

// Worked: falling from 95 gives max(80, 75) = 80, and since 80 is not above kLow it turns to
// rising; rising from 240 gives min(255, 260) = 255 and turns to falling.
RecordButton::Fade RecordButton::nextFade(Fade fade) {
  if (fade.falling) {
    fade.value = std::max(kLow, fade.value - kStep);
    fade.falling = fade.value > kLow;
  } else {
    fade.value = std::min(kHigh, fade.value + kStep);
    fade.falling = fade.value >= kHigh;
  }
  return fade;
}

void RecordButton::setBlinking(bool on) {
  blinking_ = on;
  // While hidden the timer stays off; showEvent starts it once the button appears.
  if (on && isVisible()) {
    timer_.start();
  } else if (!on) {
    timer_.stop();
    // Stopping resets the fade to full and falling, so the next blink starts from the bright end.
    fade_ = {kHigh, true};
  }
  update();
}

void RecordButton::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  if (blinking_) {
    timer_.start();
  }
}

void RecordButton::hideEvent(QHideEvent* event) {
  timer_.stop();
  QPushButton::hideEvent(event);
}

void RecordButton::stepFade() {
  fade_ = nextFade(fade_);
  update();
}

void RecordButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The recording dot, left of the text.
  const qreal r = std::min(height() / 5.0, 6.0);
  QColor dot = palette::color(isBlinking() ? palette::kError : palette::kDimText);
  dot.setAlpha(isBlinking() ? fade_.value : 255);
  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(QPointF(12 + r, height() / 2.0), r, r);
}

}  // namespace zr::controls
