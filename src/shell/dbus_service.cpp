/*
 * Exposes the window's Q_SCRIPTABLE methods and its one scriptable signal on a D-Bus session
 * connection. Each incoming call is turned into a plain Qt signal once its arguments pass checks.
 * Bad arguments go through refuse(), which replies with a D-Bus error when the call came over the
 * bus and otherwise logs. start() registers the object before claiming the name and undoes the
 * object if the name is taken. The destructor unregisters both only after a successful start.
 * DeviceTable() answers from a replaceable provider.
 */
#include "shell/dbus_service.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QStringList>
#include <atomic>

#include "core/util/log.h"
#include "shell/device_table_block.h"

namespace zr::shell {

namespace {

// Said once per process, however often a service is started without a bus.
std::atomic<bool> offNoticeGiven{false};

// exchange() returns the previous flag, so only the first caller in the process logs.
void sayServiceOff(const QString& why) {
  if (!offNoticeGiven.exchange(true)) {
    log::warning("D-Bus service " + std::string(kDbusServiceName) +
                 " is off: " + why.toStdString());
  }
}

}  // namespace

DbusService::DbusService(QObject* parent) : QObject(parent) {
  // The default provider builds the block from the built-in page rows.
  deviceTable_ = [] { return deviceTableBlock(hid::builtInPageRows()); };
}

// Only a registration made by a successful start is undone.
DbusService::~DbusService() {
  if (running_) {
    connection_.unregisterObject(QString::fromLatin1(kDbusObjectPath));
    connection_.unregisterService(QString::fromLatin1(kDbusServiceName));
  }
}

bool DbusService::start() {
  return start(QDBusConnection::sessionBus());
}

// When already running, the new connection is ignored and true is returned.
bool DbusService::start(const QDBusConnection& connection) {
  if (running_) {
    return true;
  }
  if (!connection.isConnected()) {
    const QString detail = connection.lastError().message();
    sayServiceOff(QStringLiteral("no session bus") +
                  (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + ')'));
    return false;
  }
  // The connection is kept so the destructor unregisters on the same bus.
  connection_ = connection;
  // ExportScriptableContents exports only the members marked Q_SCRIPTABLE.
  if (!connection_.registerObject(QString::fromLatin1(kDbusObjectPath), this,
                                  QDBusConnection::ExportScriptableContents)) {
    sayServiceOff(QStringLiteral("the object path is taken"));
    return false;
  }
  if (!connection_.registerService(QString::fromLatin1(kDbusServiceName))) {
    // Drops the object again so a failed start leaves nothing registered.
    connection_.unregisterObject(QString::fromLatin1(kDbusObjectPath));
    sayServiceOff(QStringLiteral("the name is owned by another program: ") +
                  connection_.lastError().message());
    return false;
  }
  running_ = true;
  return true;
}

// An empty provider makes DeviceTable() return a block with zero rows.
void DbusService::setDeviceTableProvider(std::function<QByteArray()> provider) {
  deviceTable_ = std::move(provider);
}

void DbusService::announceLightControl(int state) {
  emit LightControlNotice(state);
}

void DbusService::Activate() {
  emit activateRequested();
}

// Only 0 and 1 are accepted; 2 gets refused and no signal is emitted.
void DbusService::SetLightControl(int state) {
  if (state != 0 && state != 1) {
    refuse(QStringLiteral("SetLightControl takes 0 or 1, not %1").arg(state));
    return;
  }
  emit lightControlRequested(state);
}

QByteArray DbusService::DeviceTable() {
  return deviceTable_ ? deviceTable_() : deviceTableBlock({});
}

void DbusService::GameEvent(const QString& name, int phase, int mode) {
  // The list is built once, on the first call.
  static const QStringList kNames{QStringLiteral("Game_Start"), QStringLiteral("Game_End"),
                                  QStringLiteral("Game_Kill"), QStringLiteral("Game_Death")};
  if (!kNames.contains(name)) {
    refuse(QStringLiteral("unknown game event \"%1\"; expected one of %2")
               .arg(name, kNames.join(QStringLiteral(", "))));
    return;
  }
  // Phases other than 0, 1 and 2 are passed on: the window ignores them but still restores
  // the device's own lighting after its delay.
  emit gameEventReceived(name, phase, mode);
}

void DbusService::UpdateProgress(int code, int value) {
  emit updateProgressReceived(code, value);
}

void DbusService::refuse(const QString& message) {
  // calledFromDBus() is true only inside a call delivered by the bus; a direct call has no message
  // to reply to, so it logs instead.
  if (calledFromDBus()) {
    sendErrorReply(QDBusError::InvalidArgs, message);
  } else {
    log::warning(message.toStdString());
  }
}

}  // namespace zr::shell
