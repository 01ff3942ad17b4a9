#pragma once
// One running copy per user.
//
// The first copy holds a lock file and listens on a local socket, both named with the user id
// in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder). A later copy
// finds the lock held, connects, asks the first copy to show itself and learns that it should
// exit. Because the socket is only (re)created while the lock is held, a socket left behind by
// a crashed copy is removed safely, and a copy started while the first is still between taking
// the lock and listening keeps trying to connect for a few seconds instead of starting a
// second window.
//
//   SingleInstance guard;
//   if (!guard.tryBecomePrimary()) return 0;          // the first copy has been asked to show
//   connect(&guard, &SingleInstance::activationRequested, window, ...);

#include <QLocalServer>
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

  // How long a later copy keeps trying to reach a first copy that holds the lock.
  void setConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }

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
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace zr::shell
