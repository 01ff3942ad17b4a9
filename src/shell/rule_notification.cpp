/*
 * Sends desktop notifications over a D-Bus connection by calling the notification service's Notify
 * method without waiting for the reply. If no connection is given, the session bus is used. Each
 * call passes the id from the previous reply as the notification to replace, and a watcher stores
 * the new id when the reply arrives.
 */
#include "shell/rule_notification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace zr::shell {

namespace {
// Expiry timeout handed to Notify, in milliseconds.
constexpr int kShownMs = 4000;
}

RuleNotification::RuleNotification(QObject* parent)
    : RuleNotification(QDBusConnection::sessionBus(), parent) {}

RuleNotification::RuleNotification(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

void RuleNotification::show(const QString& summary, const QString& body) {
  if (!bus_.isConnected()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QStringLiteral("ZR Keyboard") << replaces_ << QStringLiteral("input-keyboard") << summary
       << body << QStringList() << QVariantMap() << kShownMs;
  // Counted as soon as the call is sent, before any reply, so calls that later fail are counted
  // too.
  ++sent_;
  // The answer carries the id a later bubble replaces; it is taken when it comes.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    const QDBusPendingReply<uint> reply = *watcher;
    if (!reply.isError()) {
      replaces_ = reply.value();
    }
    watcher->deleteLater();
  });
}

}  // namespace zr::shell
