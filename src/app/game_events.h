#pragma once
// GameEvents: another program (a game helper) tells us a game started, ended, killed or died,
// with a lighting mode to show. The selected device shows that mode at once; 5000 ms after
// the last event (timer 1066) it gets its own mode back. The record changes are pure functions;
// the device work runs on the model's worker.

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/devices/lighting_driver.h"
#include "core/devices/usb_device.h"
#include "core/profiles/records.h"

namespace zr::app {

// The record after a game event: wParam 0 first saves the current mode in oldLedMode (1 when
// the mode is 0 or above 20); 0, 1 and 2 then set the mode to the low byte of lParam. Other
// wParam values change nothing (nullopt).
std::optional<profiles::LightInfoRecord> gameEventRecord(const profiles::LightInfoRecord& current,
                                                         int wParam, int lParam);
// The record when the game lighting ends: the saved mode is the mode again.
profiles::LightInfoRecord restoredRecord(const profiles::LightInfoRecord& current);

inline constexpr int kGameRestoreTimerId = 1066;
inline constexpr int kGameRestoreMs = 5000;

class GameEvents : public QObject {
  Q_OBJECT
 public:
  using CurrentDevice = std::function<devices::CTarvixUSBDevice*()>;
  using Enabled = std::function<bool()>;

  // screen: the primary screen's size, passed to writeSettings.
  GameEvents(devices::LightingDriver& driver, CurrentDevice current, Enabled enabled,
             QObject* parent = nullptr);

  void setScreenSize(int width, int height);
  // The delay of the restore (5000 ms; tests shorten it).
  void setRestoreDelay(int ms) { restore_.setInterval(ms); }
  const QTimer& restoreTimer() const { return restore_; }

 public slots:
  // name: "Game_Start", "Game_End", "Game_Kill" or "Game_Death" (all handled alike).
  void handle(const QString& name, int wParam, int lParam);

 signals:
  // The device work of an event (or of the restore) finished; result of writeSettings.
  void applied(zr::devices::CTarvixUSBDevice* model, int result);
  // An event's lighting went to the model (it shows until the restore), and the restore began.
  void eventLightingShown(zr::devices::CTarvixUSBDevice* model);
  void eventLightingEnded();

 private:
  void restore();
  void apply(
      devices::CTarvixUSBDevice* model,
      std::function<std::optional<profiles::LightInfoRecord>(const profiles::LightInfoRecord&)>
          change);

  devices::LightingDriver& driver_;
  CurrentDevice current_;
  Enabled enabled_;
  QTimer restore_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace zr::app
