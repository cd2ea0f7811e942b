#include "platform/desktop/TTransientWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/desktop/X11WindowState.h"

namespace vd {

namespace {

// How long after a window of the program shows the clock asks again for every workspace.
constexpr int kEveryWorkspaceAgainMs = 300;

}  // namespace

TTransientWindows::TTransientWindows(QWidget* owner) : QObject(owner), FOwner(owner) {
  qApp->installEventFilter(this);
}

bool TTransientWindows::Follows(const QWidget* widget) const {
  if (widget == FOwner || !widget->isWindow() || widget->parentWidget()) return false;
  switch (widget->windowType()) {
    case Qt::Window:  // kept above the clock where the window system has no other way (Wayland)
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      break;
    default:
      return false;
  }
  return !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint) && widget->windowHandle();
}

bool TTransientWindows::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const QEvent::Type type = event->type();
  if (widget == FOwner && (type == QEvent::Show || type == QEvent::Hide)) {
    // The clock shown or hidden while the other windows stay: each is linked to it anew (or
    // let go), as if it were shown now.
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (!other->isVisible() || !Follows(other)) continue;
      // A dialog that belongs to another of the program's windows stays with that window.
      const QWindow* parent = other->windowHandle()->transientParent();
      if (parent && parent != FOwner->windowHandle()) continue;
      QWidget* owner = type == QEvent::Show ? FOwner : nullptr;
      other->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
      X11SetTransientFor(other, owner);
    }
    return false;
  }
  // A widget gets its show event before its native window is mapped, while the window
  // manager can still read whose transient it is.
  // A window brought back from an icon keeps the link it was shown with.
  if (type != QEvent::Show || event->spontaneous() || !Follows(widget)) return false;
  // Only while the owner is shown: a transient of an unmapped window is one that some
  // managers hide or put nowhere, and a window shown while the clock is hidden has nothing
  // to be kept above.
  QWidget* owner = FOwner->isVisible() ? FOwner : nullptr;
  // A modal dialog belongs to the window it was opened from (the editor to the alarms list):
  // the window manager gives the keyboard back to that window when it closes, and keeps it
  // above the clock through that window.
  if (widget->isModal()) {
    QWidget* from = QApplication::activeWindow();
    if (from && from != widget && from->isVisible() && (from == FOwner || Follows(from)))
      owner = from;
  }
  widget->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
  // Mutter puts a window and its transients on one workspace: once the new window is
  // mapped, it takes the clock off the others. The clock asks for all of them again, after
  // the manager has taken the window on.
  if (owner) {
    QTimer::singleShot(kEveryWorkspaceAgainMs, FOwner, [owner = FOwner] {
      if (owner->isVisible()) AskForEveryWorkspace(owner);
    });
  }
  return false;
}

}  // namespace vd
