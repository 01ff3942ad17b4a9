// Before any Qt header: the device manager declares a member named like a Qt keyword.
#include "core/sdk/sdk_service.h"
// Then the rest.
#include <QMetaObject>
#include <QPointer>

#include "app/device_runtime.h"
#include "app/sdk_switch.h"
#include "shell/settings_file.h"

namespace zr::app {
namespace {

// remember() writes this key as 1 or 0; remembered() reads it back as an integer, so any value
// other than 0 counts as on.
constexpr const char* kKey = "SDK_SERVER";

}  // namespace

// The service is built from the runtime's manager and lighting. The options are kept and passed to
// every start.
SdkSwitch::SdkSwitch(DeviceRuntime& runtime, QString settingsFile, sdk::ServerOptions options,
                     QObject* parent)
    : QObject(parent),
      settingsFile_(std::move(settingsFile)),
      options_(std::move(options)),
      service_(std::make_unique<sdk::SdkService>(runtime.manager(), runtime.lighting())) {
  // The server's thread reports; the window hears it on its own thread.
  QPointer<SdkSwitch> self(this);
  // The listener runs on the server's thread, so the client name is converted there and captured
  // by value in the posted lambda.
  service_->setControlListener([self](bool inControl, const std::string& client) {
    const QString name = QString::fromStdString(client);
    // A queued call runs the lambda later on the switch's own thread, not inside the server's
    // callback.
    QMetaObject::invokeMethod(
        self.data(),
        [self, inControl, name] {
          // The switch may be destroyed between the post and the run; the guarded pointer is then
          // null and the signal is dropped.
          if (self) {
            emit self->controlChanged(inControl, name);
          }
        },
        Qt::QueuedConnection);
  });
}

// Stops a running server but leaves the stored choice alone, so the next run still restores it.
SdkSwitch::~SdkSwitch() {
  shutdown();
}

// Reads the file on every call, so the result is whatever the last save left there.
bool SdkSwitch::remembered() const {
  const shell::IniFile settings(settingsFile_);
  return settings.value(QLatin1String(kKey)).toInt() != 0;
}

bool SdkSwitch::serving() const {
  return service_->running();
}

std::uint16_t SdkSwitch::port() const {
  return service_->port();
}

// When the choice is off, nothing starts and the result is true; only a refused start gives false.
bool SdkSwitch::restore() {
  return !remembered() || startServer();
}

bool SdkSwitch::setOn(bool on) {
  // Already in the requested state: the choice is written again and no signal is emitted.
  if (on == serving()) {
    remember(on);
    return on;
  }
  if (!on) {
    service_->stop();
    remember(false);
    emit servingChanged(false);
    return false;
  }
  // A refused start stores off, so the next run does not try again. startServer has already
  // emitted servingChanged(false) and refused().
  const bool started = startServer();
  remember(started);
  return started;
}

void SdkSwitch::shutdown() {
  if (service_ && service_->running()) {
    service_->stop();
  }
}

// servingChanged is emitted on both outcomes, so a switch that was flipped on snaps back after a
// refusal.
bool SdkSwitch::startServer() {
  if (service_->start(options_)) {
    emit servingChanged(true);
    return true;
  }
  emit servingChanged(false);
  emit refused(QString::fromStdString(service_->lastError()));
  return false;
}

// Loads the file, sets the key and saves at once.
void SdkSwitch::remember(bool on) {
  shell::IniFile settings(settingsFile_);
  settings.setValue(QLatin1String(kKey), on ? 1 : 0);
  settings.save();
}

}  // namespace zr::app
