#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

class QLockFile;
class QSocketNotifier;

namespace vd {

/// One clock per store. The first start holds a lock file beside the store for its whole run,
/// and listens on a local socket in the user's runtime folder, named from the store; a later
/// start of the same store hands over to it (the running clock comes to the front) and ends.
/// Programs with another store (another XDG_CONFIG_HOME) do not meet. The lock does not
/// depend on the runtime folder: a start with another one (su, ssh -X, a cron shell) still
/// finds the clock that runs on the store.
class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  /// What TakeLock found.
  enum class TLock { Taken, Held, Unusable };
  /// How Start ended: this is the clock (First; Listening() says whether later starts can
  /// reach it), the lock could not be made at all (Alone), the running clock took the request
  /// (HandedOver), or the lock's holder never answered.
  enum class TStart { First, Alone, HandedOver, NoAnswer };

  /// `runtimeFolder` empty: RuntimeFolder().
  explicit TSingleInstance(const std::string& storePath, QString runtimeFolder = {},
                           QObject* parent = nullptr);
  ~TSingleInstance() override;

  /// $XDG_RUNTIME_DIR; when it is unset, Qt's per-user runtime folder (under /tmp).
  static QString RuntimeFolder();

  /// Beside the store: "<store>.lock".
  QString LockPath() const;
  /// In the runtime folder, named from the store's path.
  QString SocketPath() const;
  /// Whether later starts can reach this clock through its socket.
  bool Listening() const { return FServer != nullptr; }

  /// Takes the store's lock without waiting, for a short job on the store or the clock's run.
  TLock TakeLock();
  /// For the clock: takes the lock and listens, or hands over to the clock that holds it.
  /// A holder that cannot be reached (still starting, or a short job on the store) is tried
  /// again for up to `waitMs`.
  TStart Start(int waitMs = 10000);

  /// Called on the gui thread when a later start asks for the clock.
  std::function<void()> OnActivate;

 private:
  /// The runtime folder, when it is the user's own and nobody else may enter it (0700):
  /// only then may its socket carry requests.
  bool PrivateRuntimeFolder() const;
  bool Listen();
  bool HandOver(int waitMs);
  void Accept();
  void Answer(QSocketNotifier* client);
  void Drop(QSocketNotifier* client);

  QString FFolder;
  QString FStorePath;
  QString FName;
  std::unique_ptr<QLockFile> FLock;
  QSocketNotifier* FServer = nullptr;
  // The connections waiting for their request line, with what they sent so far.
  std::map<QSocketNotifier*, std::string> FClients;
};

}  // namespace vd
