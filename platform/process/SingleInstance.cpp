#include "platform/process/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "platform/store/XdgFolders.h"

namespace vd {

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
// A request is one short line; anything longer is not from this program.
constexpr std::size_t kLongestRequest = 64;
// How long a start waits for a holder that has accepted its connection to answer it.
constexpr int kConnectMs = 500;
// A later start sends its line as soon as it is connected: a connection that has said
// nothing for this long is not one, and goes.
constexpr int kClientMs = 1000;
// At most this many connections wait for their line at a time; more are closed at once.
constexpr std::size_t kMostClients = 8;
// Out of descriptors, a waiting connection cannot be taken, and the socket would report it
// again at once, for ever: the socket is left alone this long instead.
constexpr int kBackOffMs = 250;

// The socket's name comes from the store's absolute path, so programs with another
// XDG_CONFIG_HOME keep apart.
QString NameFor(const QString& absoluteStorePath) {
  const QByteArray hash =
      QCryptographicHash::hash(absoluteStorePath.toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  return "velvetdial-" + QString::fromLatin1(hash);
}

// The socket's address, or false when the path does not fit in one.
bool AddressOf(const QString& path, sockaddr_un& address) {
  const QByteArray name = QFile::encodeName(path);
  address = {};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  return true;
}

// Waits up to `ms` for `events` on the socket; a signal's interruption waits on.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Closes a descriptor when it goes out of scope.
struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TSingleInstance::TSingleInstance(const std::string& storePath, QString runtimeFolder,
                                 QObject* parent)
    : QObject(parent),
      FFolder(runtimeFolder.isEmpty() ? RuntimeFolder() : std::move(runtimeFolder)),
      FStorePath(QDir::cleanPath(QFileInfo(QString::fromStdString(storePath)).absoluteFilePath())),
      FName(NameFor(FStorePath)) {}

TSingleInstance::~TSingleInstance() {
  // The socket goes first: whoever takes the lock next must not find a listener of ours.
  for (auto& [notifier, request] : FClients) {
    notifier->setEnabled(false);
    ::close(static_cast<int>(notifier->socket()));
  }
  FClients.clear();
  if (FServer) {
    FServer->setEnabled(false);
    ::close(static_cast<int>(FServer->socket()));
    ::unlink(QFile::encodeName(SocketPath()).constData());
  }
  if (FLock) FLock->unlock();
}

QString TSingleInstance::RuntimeFolder() {
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!folder.isEmpty()) return folder;
  // Qt's stand-in makes a private folder under /tmp, or gives nothing when it cannot.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString TSingleInstance::LockPath() const {
  return FStorePath + ".lock";
}

QString TSingleInstance::SocketPath() const {
  return FFolder + "/" + FName + ".socket";
}

bool TSingleInstance::PrivateRuntimeFolder() const {
  if (FFolder.isEmpty()) return false;
  struct stat folder {};
  return ::stat(QFile::encodeName(FFolder).constData(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
         folder.st_uid == ::geteuid() && (folder.st_mode & 07777) == S_IRWXU;
}

TSingleInstance::TLock TSingleInstance::TakeLock() {
  if (FLock) return TLock::Taken;
  // The lock lives beside the store it guards, whatever runtime folder a start has.
  if (CreateUserFolders(QFile::encodeName(QFileInfo(FStorePath).absolutePath()).toStdString()) != 0)
    return TLock::Unusable;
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
        // A clock that later starts cannot reach still keeps its store to itself.
        Listen();
        return TStart::First;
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

// Plain Unix sockets: the hand-over is one line each way, and Qt's local sockets would bring
// in its network library, with the Kerberos and proxy libraries behind it, for the clock's
// whole run.
bool TSingleInstance::Listen() {
  // A folder that others may enter or that is not ours could hold someone else's socket.
  if (!PrivateRuntimeFolder()) return false;
  sockaddr_un address;
  if (!AddressOf(SocketPath(), address)) return false;
  TFd server{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
  if (server.fd < 0) return false;
  // A socket file left by a clock that was killed: holding the lock, it is ours to replace.
  ::unlink(address.sun_path);
  if (::bind(server.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  // Only the user's own programs may ask for the clock.
  if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(server.fd, 8) != 0) {
    ::unlink(address.sun_path);
    return false;
  }
  FServer = new QSocketNotifier(server.fd, QSocketNotifier::Read, this);
  connect(FServer, &QSocketNotifier::activated, this, &TSingleInstance::Accept);
  server.fd = -1;  // closed with this object
  return true;
}

void TSingleInstance::Accept() {
  for (;;) {
    const int fd = ::accept4(static_cast<int>(FServer->socket()), nullptr, nullptr,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        FServer->setEnabled(false);
        QTimer::singleShot(kBackOffMs, FServer, [server = FServer] { server->setEnabled(true); });
      }
      return;  // EAGAIN: nobody else is waiting
    }
    if (FClients.size() >= kMostClients) {
      ::close(fd);
      continue;
    }
    auto* client = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(client, &QSocketNotifier::activated, this, [this, client] { Answer(client); });
    // Bound to the notifier: a connection that went already takes its deadline with it.
    QTimer::singleShot(kClientMs, client, [this, client] { Drop(client); });
    FClients.emplace(client, std::string());
  }
}

void TSingleInstance::Answer(QSocketNotifier* client) {
  const auto found = FClients.find(client);
  if (found == FClients.end()) return;
  const int fd = static_cast<int>(client->socket());
  std::string& request = found->second;
  char buffer[kLongestRequest + 1];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got > 0) request.append(buffer, static_cast<std::size_t>(got));
  const std::size_t end = request.find('\n');
  // Wait for the rest of a line, but not for ever: a request is one short line.
  if (end == std::string::npos && got > 0 && request.size() <= kLongestRequest) return;
  const bool known = end != std::string::npos && request.compare(0, end + 1, kRequest) == 0;
  // Answered before the clock acts: bringing it up may open a message box, whose loop would
  // keep the other start waiting.
  if (known) (void)::send(fd, kAnswer, std::strlen(kAnswer), MSG_NOSIGNAL);
  Drop(client);
  if (known && OnActivate) OnActivate();
}

void TSingleInstance::Drop(QSocketNotifier* client) {
  // Known by its notifier, not its descriptor: the number comes back for the next connection
  // as soon as it is closed.
  if (FClients.erase(client) == 0) return;
  client->setEnabled(false);
  ::close(static_cast<int>(client->socket()));
  client->deleteLater();
}

bool TSingleInstance::HandOver(int waitMs) {
  // Only a socket in the user's own private folder is this user's clock.
  if (!PrivateRuntimeFolder()) return false;
  sockaddr_un address;
  if (!AddressOf(SocketPath(), address)) return false;
  TFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
  if (socket.fd < 0) return false;
  // Nobody listening (refused, or no file yet) and a full queue both mean: try again later.
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  const QDeadlineTimer connecting(kConnectMs);
  if (!WaitFor(socket.fd, POLLOUT, connecting) ||
      ::send(socket.fd, kRequest, std::strlen(kRequest), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(std::strlen(kRequest)))
    return false;
  // A holder that is still starting answers once its event loop runs.
  const QDeadlineTimer deadline(std::max(waitMs, kConnectMs));
  std::string answer;
  while (answer.find('\n') == std::string::npos && answer.size() <= kLongestRequest) {
    if (!WaitFor(socket.fd, POLLIN, deadline)) return false;
    char buffer[kLongestRequest + 1];
    const ssize_t got = ::read(socket.fd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
  }
  return answer.substr(0, answer.find('\n') + 1) == kAnswer;
}

}  // namespace vd
