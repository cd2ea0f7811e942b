#pragma once

#include <optional>

#include <QPoint>

class QWidget;

namespace vd {

/// Asks the desktop to keep the window off the taskbar and the pager, and on every workspace.
/// Call it before each showing: a window manager drops the window's states when the window
/// is hidden. Does nothing off X11 (offscreen, or a native Wayland session).
void SetFloatingWindowStates(QWidget* window);

/// Whether a window manager runs on the X11 screen (it names itself on the root window);
/// false off X11.
bool X11WindowManagerRunning();

/// Where the window's top left corner really is on the screen, asked of the X server; empty
/// off X11 or when the window has no native window yet.
std::optional<QPoint> X11WindowOrigin(QWidget* window);

}  // namespace vd
