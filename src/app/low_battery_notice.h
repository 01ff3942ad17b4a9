#pragma once
// LowBatteryNotice: a desktop notification when a device running on its battery falls below
// 15 %, and once more below 5 %; each is shown once per discharge (charging arms them again). The
// user can turn the notices off in the settings window; the choice is kept under
// "LOW_BATTERY_NOTICE" of the window's settings file (on when unset).
//
// The notice goes out through a sink; the program's sink is DesktopNotifications, the
// desktop's org.freedesktop.Notifications service on the session bus (sent without waiting for
// an answer, so a missing or slow service never holds the window up).

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

#include "app/power_display.h"

namespace zr::app {

enum class BatteryStep { Fine, Low, Critical };

// The step of a level: below 15 % low, below 5 % critical.
BatteryStep batteryStep(int level);

class LowBatteryNotice : public QObject {
  Q_OBJECT
 public:
  static constexpr int kLowBelow = 15;
  static constexpr int kCriticalBelow = 5;

  // name: the device as the user knows it; step: Low or Critical; level in percent.
  using Sink = std::function<void(const QString& name, BatteryStep step, int level)>;

  LowBatteryNotice(QString settingsFile, Sink sink, QObject* parent = nullptr);

  bool enabled() const;
  // The user's switch; remembered. Returns false when the choice could not be stored.
  bool setEnabled(bool on);

  // A power report of device (any stable key) named name.
  void report(const void* device, const QString& name, const PowerDisplay& display);

 private:
  QString settingsFile_;
  Sink sink_;
  bool enabled_ = true;
  QHash<const void*, BatteryStep> shown_;  // the last step notified per device
};

// Sends the notice to the desktop's notification service on the session bus.
void sendDesktopNotification(const QString& name, BatteryStep step, int level);

}  // namespace zr::app
