#pragma once

#include <array>
#include <cstdint>

#include <QIcon>

namespace vd {

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;
inline constexpr std::uint32_t WM_USER = 1024;
inline constexpr std::uint32_t WM_LBUTTONUP = 514;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr std::uint32_t WM_RBUTTONUP = 517;

/// The window that the area reports clicks to (the record's hWnd).
class TNotifyIconWindow {
 public:
  virtual ~TNotifyIconWindow() = default;
  /// The callback message: the icon's identifier and the mouse message on it.
  virtual void NotifyCallback(std::uint32_t wParam, std::uint32_t lParam) = 0;
  /// The area, unable to take icons when this window waited for it, can take them now.
  virtual void AreaAvailable() {}
  /// The area went away (the panel crashed, restarted or was replaced) and took this
  /// window's icons with it.
  virtual void AreaLost() {}
};

/// The notification record: which window and icon, the callback, the picture and the tip.
struct TNotifyIconData {
  std::uint32_t cbSize = 88;
  TNotifyIconWindow* hWnd = nullptr;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  QIcon hIcon;
  std::array<char, 64> szTip{};  // zero-terminated
};

/// The desktop's notification area: add, modify and delete requests, each succeeding or not.
class TNotificationArea {
 public:
  virtual ~TNotificationArea() = default;
  /// One request (NIM_ADD, NIM_MODIFY or NIM_DELETE); true on success.
  virtual bool Shell_NotifyIcon(std::uint32_t message, const TNotifyIconData& data) = 0;
  /// Calls `window->AreaAvailable()` once, the next time the area goes from unable to able
  /// to take icons. A desktop's notification area may start after the program. An area
  /// that goes away while it holds icons calls `AreaLost()` on their windows.
  virtual void WaitForArea(TNotifyIconWindow* window) { (void)window; }
  /// Drops the window's icons, callbacks and wait: the window is going away.
  virtual void ForgetWindow(TNotifyIconWindow* window) { (void)window; }
};

/// The desktop's own area over QSystemTrayIcon (created on first use).
TNotificationArea& SystemNotificationArea();

}  // namespace vd
