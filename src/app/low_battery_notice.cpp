/*
 * Decides when a device's battery report earns a notice, and sends that notice over the session
 * bus. report() keeps, per device, the highest step already told, so each step is told once per
 * discharge. The user's switch is read from the settings file at construction and written back on
 * each change. sendDesktopNotification builds a Notify call for the freedesktop notification
 * service.
 */
#include "app/low_battery_notice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

#include "shell/settings_file.h"

namespace zr::app {
namespace {

constexpr const char* kKey = "LOW_BATTERY_NOTICE";

}  // namespace

BatteryStep batteryStep(int level) {
  if (level < LowBatteryNotice::kCriticalBelow) {
    return BatteryStep::Critical;
  }
  return level < LowBatteryNotice::kLowBelow ? BatteryStep::Low : BatteryStep::Fine;
}

LowBatteryNotice::LowBatteryNotice(QString settingsFile, Sink sink, QObject* parent)
    : QObject(parent), settingsFile_(std::move(settingsFile)), sink_(std::move(sink)) {
  const shell::IniFile settings(settingsFile_);
  // An unset key reads as "1", so notices start on.
  enabled_ = settings.value(QLatin1String(kKey), QStringLiteral("1")).toInt() != 0;
}

bool LowBatteryNotice::enabled() const {
  return enabled_;
}

bool LowBatteryNotice::setEnabled(bool on) {
  // The switch takes effect for this run even when saving it fails.
  enabled_ = on;
  shell::IniFile settings(settingsFile_);
  settings.setValue(QLatin1String(kKey), on ? 1 : 0);
  QString error;
  if (!settings.save(&error)) {
    std::fprintf(stderr, "zr-keyboard: the low battery choice was not stored: %s\n",
                 qPrintable(error));
    return false;
  }
  return true;
}

void LowBatteryNotice::report(const void* device, const QString& name,
                              const PowerDisplay& display) {
  // A device not seen before gets an entry at Fine, the enum's first value.
  BatteryStep& shown = shown_[device];
  if (display.charge != ChargeState::OnBattery || !display.levelShown) {
    shown = BatteryStep::Fine;  // charging or full: the next discharge is told about afresh
    return;
  }
  const BatteryStep step = batteryStep(display.level);
  // The steps order as Fine < Low < Critical. After Low was told, 10 % tells nothing, but 4 %
  // tells Critical. A climb back to 20 % on battery tells nothing again until charging resets the
  // step.
  if (step <= shown) {
    return;
  }
  // A notice turned off is not made up for later.
  shown = step;
  if (enabled_ && sink_) {
    sink_(name, step, display.level);
  }
}

void sendDesktopNotification(const QString& name, BatteryStep step, int level) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const bool critical = step == BatteryStep::Critical;
  //% "%1: battery low"
  const QString summary = qtTrId("low_battery_title_text").arg(name);
  //% "%1% left. Charge it soon."
  const QString lowBody = qtTrId("low_battery_body_text").arg(level);
  //% "%1% left. Charge it now, it will turn off soon."
  const QString criticalBody = qtTrId("low_battery_critical_body_text").arg(level);
  QVariantMap hints;
  // In the notification spec, urgency 1 is normal and 2 is critical.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(critical ? 2 : 1));
  hints.insert(QStringLiteral("category"), QStringLiteral("device"));
  // The arguments follow Notify's order: application name, replaces-id 0 (a new notice), icon,
  // summary, body, no actions, hints, and timeout -1 (the server's default).
  call << QStringLiteral("ZR Keyboard") << 0U << QStringLiteral("zr-keyboard") << summary
       << (critical ? criticalBody : lowBody) << QStringList() << hints << -1;
  // Sent without waiting for the answer: the window never waits on the bus.
  if (!QDBusConnection::sessionBus().send(call)) {
    std::fprintf(stderr, "zr-keyboard: the low battery notice could not be sent\n");
  }
}

}  // namespace zr::app
