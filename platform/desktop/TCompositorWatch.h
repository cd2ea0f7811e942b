#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace vd {

/// Whether a compositing manager runs on the X11 screen (the owner of the _NET_WM_CM_S<n>
/// selection), followed as one starts or stops. Never running off X11.
class TCompositorWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit TCompositorWatch(QObject* parent = nullptr);
  ~TCompositorWatch() override;

  bool Running() const { return FRunning; }
  /// Called when a compositing manager starts or stops.
  std::function<void(bool running)> OnChange;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool FRunning = false;
  bool FWatching = false;
  unsigned FSelection = 0;        // the _NET_WM_CM_S<n> atom
  unsigned FSelectionNotify = 0;  // the XFixes event that tells of a new owner
};

}  // namespace vd
