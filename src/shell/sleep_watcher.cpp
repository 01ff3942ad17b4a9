/*
 * Connects logind's PrepareForSleep signal on a D-Bus connection to onPrepareForSleep, which turns
 * its flag into aboutToSleep() or resumed(). start() without arguments watches the system bus;
 * start(connection) lets any other connection be watched in its place.
 */
#include "shell/sleep_watcher.h"

#include "core/util/log.h"

namespace zr::shell {

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {}

bool SleepWatcher::start() {
  return start(QDBusConnection::systemBus());
}

bool SleepWatcher::start(const QDBusConnection& connection) {
  if (!connection.isConnected()) {
    log::trace("no system bus: suspend and resume are not watched");
    return false;
  }
  // A copy is made because connect() is not const; copies of QDBusConnection share the same
  // underlying connection.
  QDBusConnection bus = connection;
  return bus.connect(QStringLiteral("org.freedesktop.login1"),
                     QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void SleepWatcher::onPrepareForSleep(bool start) {
  if (start) {
    emit aboutToSleep();
  } else {
    emit resumed();
  }
}

}  // namespace zr::shell
