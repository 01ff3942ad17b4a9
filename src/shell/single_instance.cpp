#include "shell/single_instance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "core/util/log.h"

namespace zr::shell {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";

QString runtimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) {
    return runtime;
  }
  return QDir::tempPath();
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(defaultKey(), parent) {}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  const QDir folder(runtimeFolder());
  socketPath_ = folder.filePath(key + QStringLiteral(".socket"));
  lockPath_ = folder.filePath(key + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() {
  if (server_) {
    server_->close();  // removes the socket file
  }
}

QString SingleInstance::defaultKey() {
  return QStringLiteral("zr-keyboard-%1").arg(::getuid());
}

bool SingleInstance::tryBecomePrimary() {
  if (server_) {
    return true;
  }
  const QDeadlineTimer deadline(connectTimeoutMs_);
  while (true) {
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a copy that no longer runs is taken over (QLockFile checks the process).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      // Holding the lock, any socket file is a leftover: remove it and listen.
      QLocalServer::removeServer(socketPath_);
      auto* server = new QLocalServer(this);
      server->setSocketOptions(QLocalServer::UserAccessOption);
      if (!server->listen(socketPath_)) {
        log::warning("single-instance socket " + socketPath_.toStdString() +
                     " cannot listen: " + server->errorString().toStdString());
        delete server;
        // Still the only copy: carry on without being reachable by later copies.
        lock_ = std::move(lock);
        return true;
      }
      connect(server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
      server_ = server;
      lock_ = std::move(lock);
      return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
      // The folder is not writable: no guard is possible, run as the only copy.
      log::warning("single-instance lock " + lockPath_.toStdString() + " cannot be created");
      return true;
    }
    // Another copy holds the lock; it may still be starting and not listen yet.
    if (askPrimaryToActivate()) {
      return false;
    }
    if (deadline.hasExpired()) {
      // A first copy that holds the lock but never answers: still do not open a second window.
      log::warning("another copy of the program runs but does not answer");
      return false;
    }
    QThread::msleep(50);
  }
}

bool SingleInstance::askPrimaryToActivate() {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(500)) {
    return false;
  }
  socket.write(kActivate);
  if (!socket.waitForBytesWritten(1000)) {
    return false;
  }
  // The answer only confirms that the first copy took the request; a slow first copy still
  // gets it from its socket queue.
  if (socket.waitForReadyRead(2000)) {
    socket.readAll();
  }
  return true;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // One short request line per connection; anything longer is not one of ours.
      if (socket->bytesAvailable() > 64) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) {
        return;
      }
      if (socket->readLine() == kActivate) {
        socket->write(kAcknowledge);
        socket->flush();
        emit activationRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace zr::shell
