/*
 * Tracks the primary screen's size in device pixels and pushes each new size to the stored
 * setting, every followed mouse model and the sink. watch moves the geometryChanged connection to
 * the current primary screen, and update computes the size, stopping early if it is unchanged or
 * empty. follow adds a model and gives it the current size at once.
 */
#include "app/screen_size_follower.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "core/devices/mouse_device.h"
#include "core/devices/screen_size.h"

namespace zr::app {

ScreenSizeFollower::ScreenSizeFollower(std::function<void(QSize)> sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenSizeFollower::watch);
  watch(QGuiApplication::primaryScreen());
}

void ScreenSizeFollower::watch(QScreen* screen) {
  // Drops the old screen's connection first, so only one screen drives update.
  disconnect(screenConnection_);
  if (screen != nullptr) {
    screenConnection_ =
        connect(screen, &QScreen::geometryChanged, this, &ScreenSizeFollower::update);
  }
  update();
}

void ScreenSizeFollower::update() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  // Logical size times the ratio: 1280x720 at a ratio of 1.5 gives 1920x1080.
  const QSize size = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
  if (size == size_ || size.isEmpty()) {
    return;
  }
  size_ = size;
  if (!devices::storeScreenSize({size.width(), size.height()})) {
    std::fprintf(stderr, "zr-keyboard: could not store the screen size %dx%d\n", size.width(),
                 size.height());
  }
  for (devices::CTarvixUSBDevice* model : models_) {
    applyTo(model);
  }
  if (sink_) {
    sink_(size);
  }
}

void ScreenSizeFollower::applyTo(devices::CTarvixUSBDevice* model) const {
  if (auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(model);
      mouse != nullptr && !size_.isEmpty()) {
    mouse->setScreenSize(size_.width(), size_.height());
  }
}

void ScreenSizeFollower::follow(devices::CTarvixUSBDevice* model) {
  models_.push_back(model);
  applyTo(model);
}

}  // namespace zr::app
