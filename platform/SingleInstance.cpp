#include "platform/SingleInstance.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace vd {

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
// A request is one short line; anything longer is not from this program.
constexpr qint64 kLongestRequest = 64;
// How long a start waits for a holder that has accepted its connection to answer it.
constexpr int kConnectMs = 500;

// The lock and the socket guard one store: their name comes from its absolute path, so
// programs with another XDG_CONFIG_HOME keep apart.
QString NameFor(const std::string& storePath) {
  const QString absolute =
      QDir::cleanPath(QFileInfo(QString::fromStdString(storePath)).absoluteFilePath());
  const QByteArray hash =
      QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return "velvetdial-" + QString::fromLatin1(hash);
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& storePath, QString runtimeFolder,
                                 QObject* parent)
    : QObject(parent),
      FFolder(runtimeFolder.isEmpty() ? RuntimeFolder() : std::move(runtimeFolder)),
      FName(NameFor(storePath)) {}

TSingleInstance::~TSingleInstance() {
  // The socket goes first: whoever takes the lock next must not find a listener of ours.
  if (FServer) FServer->close();
  if (FLock) FLock->unlock();
}

QString TSingleInstance::RuntimeFolder() {
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!folder.isEmpty()) return folder;
  // Qt's stand-in makes a private folder under /tmp, or gives nothing when it cannot.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString TSingleInstance::LockPath() const {
  return FFolder + "/" + FName + ".lock";
}

QString TSingleInstance::SocketPath() const {
  return FFolder + "/" + FName + ".socket";
}

TSingleInstance::TLock TSingleInstance::TakeLock() {
  if (FLock) return TLock::Taken;
  if (FFolder.isEmpty()) return TLock::Unusable;
  auto lock = std::make_unique<QLockFile>(LockPath());
  // The clock holds the lock for as long as it runs, so its age says nothing: only a holder
  // that is gone (killed, crashed) leaves a stale lock, which tryLock takes over.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    FLock = std::move(lock);
    return TLock::Taken;
  }
  return lock->error() == QLockFile::LockFailedError ? TLock::Held : TLock::Unusable;
}

TSingleInstance::TStart TSingleInstance::Start(int waitMs) {
  const QDeadlineTimer deadline(std::max(waitMs, 0));
  for (;;) {
    switch (TakeLock()) {
      case TLock::Taken:
        if (Listen()) return TStart::First;
        // A clock that nobody could reach would only turn later starts away: it gives the
        // lock back and runs alone, as it does without a runtime folder.
        FLock->unlock();
        FLock.reset();
        return TStart::Alone;
      case TLock::Unusable:
        return TStart::Alone;
      case TLock::Held:
        break;
    }
    if (HandOver(static_cast<int>(deadline.remainingTime()))) return TStart::HandedOver;
    if (deadline.hasExpired()) return TStart::NoAnswer;
    QThread::msleep(100);
  }
}

bool TSingleInstance::Listen() {
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a clock that was killed: holding the lock, it is ours to replace.
  QLocalServer::removeServer(SocketPath());
  if (!server->listen(SocketPath())) {
    delete server;
    return false;
  }
  connect(server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
      if (socket->canReadLine()) Answer(socket);
    }
  });
  FServer = server;
  return true;
}

void TSingleInstance::Answer(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kLongestRequest) socket->abort();
    return;
  }
  const bool known = socket->readLine(kLongestRequest) == kRequest;
  // Answered before the clock acts: bringing it up may open a message box, whose loop would
  // keep the other start waiting.
  if (known) socket->write(kAnswer);
  socket->disconnectFromServer();
  if (known && OnActivate) OnActivate();
}

bool TSingleInstance::HandOver(int waitMs) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kRequest);
  if (!socket.waitForBytesWritten(kConnectMs)) return false;
  // A holder that is still starting answers once its event loop runs.
  const QDeadlineTimer deadline(std::max(waitMs, kConnectMs));
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
  }
  return socket.readLine(kLongestRequest) == kAnswer;
}

}  // namespace vd
