#pragma once

class QWidget;

namespace vd {

/// Asks the desktop to keep the window off the taskbar and the pager, and on every workspace.
/// Call it before each showing: a window manager drops the window's states when the window
/// is hidden. Does nothing off X11 (offscreen, or a native Wayland session).
void SetFloatingWindowStates(QWidget* window);

}  // namespace vd
