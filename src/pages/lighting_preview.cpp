#include "pages/lighting_preview.h"

#include <QColor>
#include <QList>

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
  timer_.setInterval(kFrameMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &LightingPreview::readFrame);
}

void LightingPreview::run() {
  running_ = true;
  settling_.start();
  shownVersion_ = 0;  // draw the current frame again: another section may have painted
  readFrame();
}

void LightingPreview::stop() {
  running_ = false;
  timer_.stop();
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
  if (preview_.moving || (settling_.isValid() && settling_.elapsed() < kSettleMs)) {
    if (!timer_.isActive()) {
      timer_.start();
    }
  } else {
    timer_.stop();
  }
}

}  // namespace zr::pages
