#include "platform/TTransientWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vd {

TTransientWindows::TTransientWindows(QWidget* owner) : QObject(owner), FOwner(owner) {
  qApp->installEventFilter(this);
}

bool TTransientWindows::eventFilter(QObject* watched, QEvent* event) {
  // A widget gets its show event before its native window is mapped, while the window
  // manager can still read whose transient it is.
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget == FOwner || !widget->isWindow() || widget->parentWidget()) return false;
  switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      break;
    default:
      return false;
  }
  if (widget->windowFlags().testFlag(Qt::BypassWindowManagerHint)) return false;
  QWindow* window = widget->windowHandle();
  if (!window) return false;
  // Only while the owner is shown: a transient of an unmapped window is one that some
  // managers hide or put nowhere, and a window shown while the clock is hidden has nothing
  // to be kept above.
  window->setTransientParent(FOwner->isVisible() ? FOwner->windowHandle() : nullptr);
  return false;
}

}  // namespace vd
