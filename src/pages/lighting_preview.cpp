#include "pages/lighting_preview.h"

#include <QColor>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"
#include "core/devices/lighting_driver.h"

namespace zr::pages {
namespace {

// The colour an LED shows: its colour scaled by its brightness byte.
QColor shown(const lighting::LedColour& c) {
  const auto scale = [&](std::uint8_t v) { return v * c.brightness >> 8; };
  return QColor(scale(c.red), scale(c.green), scale(c.blue));
}

}  // namespace

LightingPreview::LightingPreview(devices::CTarvixUSBDevice* model, devices::LightingDriver* driver,
                                 QWidget* picture, QObject* parent)
    : QObject(parent), model_(model), driver_(driver), picture_(picture) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &LightingPreview::readFrame);
}

LightingPreview::~LightingPreview() {
  setShown(false);
}

void LightingPreview::setShown(bool shown) {
  if (shown_ == shown || driver_ == nullptr || model_ == nullptr) {
    return;
  }
  shown_ = shown;
  driver_->showPreview(*model_, shown);
}

int LightingPreview::screenFrameMs() const {
  const QScreen* screen = picture_ != nullptr ? picture_->screen() : nullptr;
  const qreal hz = screen != nullptr ? screen->refreshRate() : 0.0;
  return hz >= 1.0 ? std::max(1, static_cast<int>(std::ceil(1000.0 / hz))) : kFrameMs;
}

void LightingPreview::run() {
  running_ = true;
  setShown(true);
  settling_.start();
  shownVersion_ = 0;  // draw the current frame again: another section may have painted
  readFrame();
}

void LightingPreview::stop() {
  running_ = false;
  timer_.stop();
  setShown(false);
}

void LightingPreview::poke() {
  settling_.start();
  if (running_ && !timer_.isActive()) {
    readFrame();
  }
}

void LightingPreview::readFrame() {
  if (!running_ || driver_ == nullptr || model_ == nullptr || picture_ == nullptr) {
    timer_.stop();
    return;
  }
  ++reads_;
  const auto id = driver_->idOf(*model_);
  if (id == 0 || !driver_->scheduler().previewOf(id, preview_)) {
    timer_.stop();  // not attached: nothing moves until the device comes (poke)
    return;
  }
  if (preview_.version != shownVersion_) {
    shownVersion_ = preview_.version;
    QList<QColor> colours;
    colours.reserve(static_cast<qsizetype>(preview_.leds.size()));
    for (const auto& led : preview_.leds) {
      colours.push_back(shown(led));
    }
    if (auto* keyboard = qobject_cast<controls::KeyboardPicture*>(picture_)) {
      keyboard->setAllColours(colours);
    } else if (auto* device = qobject_cast<controls::DevicePicture*>(picture_)) {
      device->setAllLedColours(colours);
    }
    ++framesShown_;
  }
  const int frameMs = screenFrameMs();
  if (preview_.moving) {
    // Just after the scheduler's pass that changes the colours (a millisecond's margin for its
    // thread to run it), but not sooner than the screen shows a new frame.
    const auto untilChange =
        std::chrono::ceil<std::chrono::milliseconds>(preview_.untilChange).count() + 1;
    timer_.start(std::max<int>(frameMs, static_cast<int>(std::min<long long>(untilChange, 1000))));
  } else if (settling_.isValid() && settling_.elapsed() < kSettleMs) {
    timer_.start(frameMs);
  } else {
    timer_.stop();
  }
}

}  // namespace zr::pages
