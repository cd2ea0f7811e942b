#pragma once

#include <optional>

#include <QPoint>

class QWidget;

namespace vd {

/// Asks the desktop to keep the window off the taskbar and the pager, and on every workspace.
/// Call it before each showing: a window manager drops the window's states when the window
/// is hidden. Does nothing off X11 (offscreen, or a native Wayland session).
void SetFloatingWindowStates(QWidget* window);

/// The outer corner of a window that has an X border of its own and no frame around it (dwm
/// draws its border that way): the place to keep and to move from. Qt's idea of such a
/// window's place swings between that corner and its area inside the border, as it counts the
/// border into the frame or not. Empty for a framed or borderless window, and off X11.
std::optional<QPoint> X11BorderedOrigin(const QWidget* window);

/// Asks for the window's outer corner at `place`, in the X server's own terms (the corner
/// outside any border of the window's own). Does nothing off X11.
void X11MoveOuterCorner(QWidget* window, QPoint place);

/// Makes a shown window a transient of `owner` (none when `owner` is null) on the X server at
/// once: Qt writes the link only when it maps a window, so a window already shown keeps the
/// one it was shown with. Does nothing off X11.
void X11SetTransientFor(QWidget* window, QWidget* owner);

/// Asks the window manager to put the window on every workspace; call it right after asking
/// for the window to be mapped, so that the manager handles the map first. KWin takes the
/// number of the current workspace at mapping whatever the window's property says, but moves
/// a managed window to all of them when asked as a pager asks. Does nothing off X11.
void AskForEveryWorkspace(QWidget* window);

/// Whether a window manager runs on the X11 screen (it names itself on the root window);
/// false off X11.
bool X11WindowManagerRunning();

/// Where the window's top left corner really is on the screen, asked of the X server; empty
/// off X11 or when the window has no native window yet.
std::optional<QPoint> X11WindowOrigin(QWidget* window);

}  // namespace vd
