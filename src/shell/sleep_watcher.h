#pragma once
// Suspend and resume from logind: the PrepareForSleep(b) signal of
// org.freedesktop.login1.Manager on the system bus. true -> aboutToSleep() (the window turns
// host lighting off and stops game events), false -> resumed(). Without a reachable system
// bus start() returns false and nothing is watched.

#include <QDBusConnection>
#include <QObject>

namespace zr::shell {

class SleepWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SleepWatcher(QObject* parent = nullptr);

  bool start();
  bool start(const QDBusConnection& connection);

 signals:
  void aboutToSleep();
  void resumed();

 private slots:
  void onPrepareForSleep(bool start);
};

}  // namespace zr::shell
