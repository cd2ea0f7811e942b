#pragma once

#include <csignal>
#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vd {

/// Turns SIGTERM, SIGINT and SIGHUP into a call on the gui thread, so the program can close
/// as its "Exit" command would and keep its data; and the session manager's request to keep
/// data (before a logout, which may still be cancelled) into another. A second signal ends
/// the program at once, whatever the gui thread is doing. Signals that were ignored when
/// the program started (nohup) stay ignored.
class TShutdownSignals : public QObject {
  Q_OBJECT

 public:
  TShutdownSignals(std::function<void()> onShutdown, std::function<void()> onSaveRequest,
                   QObject* parent = nullptr);
  ~TShutdownSignals() override;

 private:
  void Deliver();

  std::function<void()> FOnShutdown;
  std::function<void()> FOnSaveRequest;
  QSocketNotifier* FNotifier = nullptr;
  bool FDelivered = false;
  // The actions in force before, put back when this goes.
  struct sigaction FInherited[3] = {};
};

}  // namespace vd
