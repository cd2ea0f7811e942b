#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

class QLockFile;
class QSocketNotifier;

namespace vd {

/// One clock per store. The first start holds a lock file and listens on a local socket, both
/// in the user's runtime folder and named from the store they guard; a later start of the
/// same store hands over to it (the running clock comes to the front) and ends. Programs
/// with another store (another XDG_CONFIG_HOME) do not meet.
class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  /// What TakeLock found.
  enum class TLock { Taken, Held, Unusable };
  /// How Start ended: this is the clock (First), there is no usable runtime folder (Alone),
  /// the running clock took the request (HandedOver), or the lock's holder never answered.
  enum class TStart { First, Alone, HandedOver, NoAnswer };

  /// `runtimeFolder` empty: RuntimeFolder().
  explicit TSingleInstance(const std::string& storePath, QString runtimeFolder = {},
                           QObject* parent = nullptr);
  ~TSingleInstance() override;

  /// $XDG_RUNTIME_DIR; when it is unset, Qt's per-user runtime folder (under /tmp).
  static QString RuntimeFolder();

  QString LockPath() const;
  QString SocketPath() const;

  /// Takes the store's lock without waiting, for a short job on the store or the clock's run.
  TLock TakeLock();
  /// For the clock: takes the lock and listens, or hands over to the clock that holds it.
  /// A holder that cannot be reached (still starting, or a short job on the store) is tried
  /// again for up to `waitMs`.
  TStart Start(int waitMs = 10000);

  /// Called on the gui thread when a later start asks for the clock.
  std::function<void()> OnActivate;

 private:
  bool Listen();
  bool HandOver(int waitMs);
  void Accept(QSocketNotifier& server);
  void Answer(QSocketNotifier& client, std::string& request);

  QString FFolder;
  QString FName;
  std::unique_ptr<QLockFile> FLock;
  bool FListening = false;
};

}  // namespace vd
