#include "platform/desktop/ScreenAreas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vd {

namespace {

TScreenAreasSource& Source() {
  static TScreenAreasSource source;
  return source;
}

}  // namespace

void SetScreenAreasSource(TScreenAreasSource source) {
  Source() = std::move(source);
}

QList<QRect> ScreenAreas() {
  if (Source()) return Source()();
  QList<QRect> areas;
  // Qt keeps the primary screen first in its list.
  for (const QScreen* screen : QGuiApplication::screens())
    areas.append(screen->availableGeometry());
  return areas;
}

QMargins FrameMargins(const QWidget& window) {
  // The platform window asks the window manager at once; the widget's own figure is updated
  // only by some later events.
  const QWindow* handle = window.isWindow() ? window.windowHandle() : nullptr;
  const QMargins margins = handle ? handle->frameMargins() : QMargins();
  // While the window manager still builds its frame (1 x 1 at first), the figures come out
  // negative: no frame yet.
  if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
    return {};
  return margins;
}

QRect FrameGeometry(const QWidget& window) {
  return window.geometry().marginsAdded(FrameMargins(window));
}

void MoveOntoScreens(QWidget& window, QSize needed) {
  const QRect frame = FrameGeometry(window);
  const QPoint place = FitOnScreens(frame, ScreenAreas(), needed);
  // move() places the frame, by the margins the window manager reports now.
  if (place != frame.topLeft()) window.move(place);
}

}  // namespace vd
