#pragma once
// SyncLightingAction: "apply to all" ("deng_same_mode") from the window. The source device's
// light mode becomes the common effect; every device whose link is open gets its own mode for
// it with the source's brightness, speed, direction and colour, saved in its profile and written
// to it, and the lighting scheduler then draws the effect on all of them in step (the lighting
// driver's applyToAll does the work).
//
// The writes run on the source model's worker, never on the GUI thread; each device's packets
// are serialised by its command link as with any other writer. When they are done, every
// written model reports a page refresh on its own worker (its page and the selector's marks
// follow the models' synchronised flags), and finished() tells the window what happened:
//   - a source whose light mode has no common effect changes nothing and is told with a
//     message, so the click is never silently lost;
//   - a device that could not be written is named in a message.
//
// join() lets one more device take part in a running synchronised effect (the selector's
// mark): it is given the record of a device already synchronised.

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "core/devices/lighting_driver.h"
#include "core/devices/usb_device.h"

class QWidget;

namespace zr::pages {

class SyncLightingAction : public QObject {
  Q_OBJECT
 public:
  using ModelList = std::function<std::vector<devices::CTarvixUSBDevice*>()>;

  // models: every device model of the window (the driver skips those not attached).
  SyncLightingAction(devices::LightingDriver* driver, ModelList models, QObject* parent = nullptr);

  // Messages for refusals and failures go over this widget (none: no messages).
  void setMessageParent(QWidget* parent) { messageParent_ = parent; }

  // Applies the source's lighting to all devices. False when nothing could be started (no
  // source, no driver, or the source's worker has stopped).
  bool apply(devices::CTarvixUSBDevice* source);
  // Adds target to the effect that source (already synchronised) takes part in.
  bool join(devices::CTarvixUSBDevice* source, devices::CTarvixUSBDevice* target);

  bool busy() const { return running_ > 0; }

 signals:
  // applied false: the source's mode has no common effect and nothing changed. writes: the
  // devices given the effect; failures: those of them whose settings could not be written.
  void finished(bool applied, int writes, int failures);

 private:
  struct Result {
    bool applied = false;
    int writes = 0;
    std::vector<int> failedKinds;  // DeviceKind values of the devices not written
  };
  bool run(devices::CTarvixUSBDevice* source, std::vector<devices::CTarvixUSBDevice*> targets);
  void show(const Result& result);

  devices::LightingDriver* driver_;
  ModelList models_;
  QWidget* messageParent_ = nullptr;
  int running_ = 0;
};

}  // namespace zr::pages
