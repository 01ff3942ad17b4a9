#include "shell/single_instance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "core/util/log.h"
#include "core/util/runtime_folder.h"

namespace zr::shell {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";

// Empty when there is no private run-time folder: the guard then cannot work.
QString runtimeFolder() {
  std::string error;
  if (auto folder = util::privateRuntimeFolder(&error)) {
    return QString::fromStdString(folder->string());
  }
  log::warning("single instance: " + error);
  return {};
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(defaultKey(), parent) {}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
  const QString folder = runtimeFolder();
  if (!folder.isEmpty()) {
    socketPath_ = QDir(folder).filePath(key + QStringLiteral(".socket"));
    lockPath_ = QDir(folder).filePath(key + QStringLiteral(".lock"));
  }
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
  if (lockPath_.isEmpty()) {
    // No private folder for the lock: run as the only copy rather than not at all.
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

void SingleInstance::setConnectionLimits(int maxConnections, int messageTimeoutMs) {
  maxConnections_ = std::max(1, maxConnections);
  messageTimeoutMs_ = messageTimeoutMs;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Every open connection holds a descriptor of this process; a flood of idle ones must not
    // use them up (a profile could then not even be opened). The oldest waits longest: it goes.
    while (open_.size() >= static_cast<qsizetype>(maxConnections_)) {
      QLocalSocket* oldest = open_.takeFirst();
      oldest->abort();
      oldest->deleteLater();
    }
    open_.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { open_.removeAll(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A later copy sends its line at once; a connection that has not done so in time is not one.
    QTimer::singleShot(messageTimeoutMs_, socket, [this, socket] {
      open_.removeAll(socket);
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // One short request line per connection; anything longer is not one of ours.
      if (socket->bytesAvailable() > 64) {
        open_.removeAll(socket);
        socket->abort();
        socket->deleteLater();
        return;
      }
      if (!socket->canReadLine()) {
        return;
      }
      open_.removeAll(socket);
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
