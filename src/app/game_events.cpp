/*
 * Turns a game helper's events into a temporary lighting mode on the selected device, and brings
 * its own mode back after a quiet spell. handle() checks the enabled switch and the current
 * device. apply() then runs the record change on the model's worker and reports the result back
 * through a queued call. Every event restarts the single-shot timer, so restore() runs once, after
 * the last event.
 */
#include "app/game_events.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "core/devices/lighting_edit.h"

namespace zr::app {

std::optional<profiles::LightInfoRecord> gameEventRecord(const profiles::LightInfoRecord& current,
                                                         int wParam, int lParam) {
  if (wParam < 0 || wParam > 2) {
    return std::nullopt;
  }
  profiles::LightInfoRecord record = current;
  if (wParam == 0) {
    // Only wParam 0 saves the mode: mode 25 saves 1, and mode 7 saves 7. Events 1 and 2 keep
    // whatever was saved before, so a later restore returns to that mode.
    record.oldLedMode = (current.mode == 0 || current.mode > 20) ? 1 : current.mode;
  }
  // An lParam of 0x1234 gives mode 0x34.
  record.mode = static_cast<uint8_t>(lParam & 0xFF);
  return record;
}

profiles::LightInfoRecord restoredRecord(const profiles::LightInfoRecord& current) {
  profiles::LightInfoRecord record = current;
  record.mode = current.oldLedMode;
  return record;
}

GameEvents::GameEvents(devices::LightingDriver& driver, CurrentDevice current, Enabled enabled,
                       QObject* parent)
    : QObject(parent), driver_(driver), current_(std::move(current)), enabled_(std::move(enabled)) {
  restore_.setObjectName(QStringLiteral("timer_%1").arg(kGameRestoreTimerId));
  restore_.setSingleShot(true);
  restore_.setInterval(kGameRestoreMs);
  connect(&restore_, &QTimer::timeout, this, &GameEvents::restore);
}

void GameEvents::setScreenSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void GameEvents::handle(const QString& /*name*/, int wParam, int lParam) {
  if (!enabled_()) {
    return;
  }
  if (devices::CTarvixUSBDevice* model = current_();
      model != nullptr && wParam >= 0 && wParam <= 2) {
    apply(model, [wParam, lParam](const profiles::LightInfoRecord& r) {
      return gameEventRecord(r, wParam, lParam);
    });
    emit eventLightingShown(model);
  }
  // The timer restarts even for an out-of-range wParam or with no device selected, so any event
  // while enabled pushes the restore back.
  restore_.start();
}

void GameEvents::restore() {
  if (devices::CTarvixUSBDevice* model = current_()) {
    apply(model, [](const profiles::LightInfoRecord& r) {
      return std::optional<profiles::LightInfoRecord>(restoredRecord(r));
    });
  }
  emit eventLightingEnded();
}

void GameEvents::apply(
    devices::CTarvixUSBDevice* model,
    std::function<std::optional<profiles::LightInfoRecord>(const profiles::LightInfoRecord&)>
        change) {
  devices::LightingDriver* driver = &driver_;
  const int width = width_;
  const int height = height_;
  // The worker may finish after this object is gone. The QPointer shared into both lambdas lets
  // the queued reply notice that and emit nothing.
  auto guard = std::make_shared<QPointer<GameEvents>>(this);
  model->run([guard, driver, change, width, height](devices::CTarvixUSBDevice& m) {
    driver->clearSynchronised(m);
    const auto record = change(m.lightInfo());
    if (!record) {
      return;
    }
    devices::LightingEditOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    const int result = devices::changeLighting(m, driver, *record, options).result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, &m, result] {
          if (GameEvents* self = guard->data()) {
            emit self->applied(&m, result);
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace zr::app
