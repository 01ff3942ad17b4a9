#pragma once
// HostLighting: whether this program drives the device lighting (state 1) or leaves it to
// another program (0), and the system's suspend and resume. Every change is handed to each
// model on its own worker (switching host lighting on a cable keyboard is a device command).
//
//   setState(s, true)   the user toggled it: apply, and announce it (lightControlNotice)
//   setState(s, false)  another program asked for it: apply without announcing
//   announce()          announce the current state (once at start)
//   suspend()           host lighting off on every device, outside events ignored
//   resume()            outside events handled again, the current state applied again

#include <QObject>
#include <functional>
#include <vector>

#include "core/devices/lighting_driver.h"
#include "core/devices/usb_device.h"

namespace zr::app {

class HostLighting : public QObject {
  Q_OBJECT
 public:
  using ModelList = std::function<std::vector<devices::CTarvixUSBDevice*>()>;

  HostLighting(devices::LightingDriver& driver, ModelList models, QObject* parent = nullptr);

  int state() const { return state_; }
  // Whether game events and other outside requests are acted on (off while suspended).
  bool handlingEvents() const { return handling_; }

 public slots:
  void setState(int state, bool announce);
  void announce();
  void suspend();
  void resume();

 signals:
  void stateChanged(int state);
  void lightControlNotice(int state);

 private:
  void applyToAll(int flag);

  devices::LightingDriver& driver_;
  ModelList models_;
  int state_ = 1;
  bool handling_ = true;
};

}  // namespace zr::app
