#pragma once
// One running copy per user.
//
// The first copy holds a lock file and listens on a local socket, both named with the user id
// in the user's private run-time folder (util::privateRuntimeFolder: $XDG_RUNTIME_DIR, else a
// 0700 folder of the user's own, never a shared name in /tmp). A later copy
// finds the lock held, connects, asks the first copy to show itself and learns that it should
// exit. Because the socket is only (re)created while the lock is held, a socket left behind by
// a crashed copy is removed safely, and a copy started while the first is still between taking
// the lock and listening keeps trying to connect for a few seconds instead of starting a
// second window.
//
// The listening side holds at most kMaxConnections connections (the oldest is dropped for a new
// one) and drops a connection that has not sent its line within kMessageTimeoutMs, so idle
// connections cannot use up the window's file descriptors.
//
//   SingleInstance guard;
//   if (!guard.tryBecomePrimary()) return 0;          // the first copy has been asked to show
//   connect(&guard, &SingleInstance::activationRequested, window, ...);

#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace zr::shell {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // key names the guard; the program uses the default, tests their own.
  explicit SingleInstance(QObject* parent = nullptr);
  explicit SingleInstance(const QString& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The default key: "zr-keyboard-<uid>".
  static QString defaultKey();

  // True when this process is the first copy (it then listens for later copies); false when
  // another copy runs, after that copy was asked to show its window.
  bool tryBecomePrimary();

  static constexpr int kMaxConnections = 16;
  static constexpr int kMessageTimeoutMs = 2000;

  // How long a later copy keeps trying to reach a first copy that holds the lock.
  void setConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }
  // Tests use small limits.
  void setConnectionLimits(int maxConnections, int messageTimeoutMs);
  // Connections accepted that have not sent their line yet.
  int openConnections() const { return static_cast<int>(open_.size()); }

  QString socketPath() const { return socketPath_; }
  bool isPrimary() const { return server_ != nullptr; }

 signals:
  // A later copy was started: show and raise the window.
  void activationRequested();

 private:
  bool askPrimaryToActivate();
  void onNewConnection();

  QString socketPath_;
  QString lockPath_;
  int connectTimeoutMs_ = 5000;
  int maxConnections_ = kMaxConnections;
  int messageTimeoutMs_ = kMessageTimeoutMs;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QList<QLocalSocket*> open_;  // in arrival order
};

}  // namespace zr::shell
