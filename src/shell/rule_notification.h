#pragma once
// A desktop notification that a rule switched profiles, through the session bus's
// notification service (org.freedesktop.Notifications). Without a bus or a service nothing is
// shown and nothing waits: the call is sent without waiting for the answer.
//
// A later notification replaces the one this object showed before, so a game that starts and
// ends quickly leaves one bubble, not two.

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace zr::shell {

class RuleNotification : public QObject {
  Q_OBJECT
 public:
  explicit RuleNotification(QObject* parent = nullptr);
  RuleNotification(const QDBusConnection& bus, QObject* parent = nullptr);

  void show(const QString& summary, const QString& body);
  // Calls sent so far, and the id of the last bubble the service answered with (tests).
  int sent() const { return sent_; }
  uint shownId() const { return replaces_; }

 private:
  QDBusConnection bus_;
  uint replaces_ = 0;
  int sent_ = 0;
};

}  // namespace zr::shell
