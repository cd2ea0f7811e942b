#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/NotificationArea.h"

namespace vd {

/// The desktop's notification area through QSystemTrayIcon: one tray icon per (hWnd, uID),
/// whose clicks come back to the window as the mouse messages 514, 515 and 517.
///
/// A left click is reported after the double-click interval and only if no second click
/// followed, so a double click reports 515 alone: what one click opens (a menu) never stays
/// open behind what a double click does. Button messages are reported once the button is
/// up again, and always from the event loop, never from inside the tray icon's own signal,
/// so a handler may delete the icon it was called for.
class TTrayNotificationArea final : public TNotificationArea {
 public:
  using TAvailableProbe = std::function<bool()>;

  /// `available` says whether the desktop can take icons now (null asks QSystemTrayIcon);
  /// while a window waits for the area, or an icon is in it, it is asked every `pollMs`
  /// milliseconds.
  explicit TTrayNotificationArea(TAvailableProbe available = {}, int pollMs = 2000);
  ~TTrayNotificationArea() override;
  TTrayNotificationArea(const TTrayNotificationArea&) = delete;
  TTrayNotificationArea& operator=(const TTrayNotificationArea&) = delete;

  bool Shell_NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
  void WaitForArea(TNotifyIconWindow* window) override;
  void ForgetWindow(TNotifyIconWindow* window) override;

 private:
  class TImpl;
  std::unique_ptr<TImpl> F;
};

}  // namespace vd
