#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vd {

/// Turns SIGTERM, SIGINT and SIGHUP, and the end of the desktop session, into one call on
/// the gui thread, so the program can close as its "Exit" command would and keep its data.
class TShutdownSignals : public QObject {
  Q_OBJECT

 public:
  explicit TShutdownSignals(std::function<void()> onShutdown, QObject* parent = nullptr);
  ~TShutdownSignals() override;

 private:
  void Deliver();

  std::function<void()> FOnShutdown;
  QSocketNotifier* FNotifier = nullptr;
  bool FDelivered = false;
};

}  // namespace vd
