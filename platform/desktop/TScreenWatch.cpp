#include "platform/desktop/TScreenWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/desktop/ScreenAreas.h"

namespace vd {

TScreenWatch::TScreenWatch(QWidget* window, bool designedPlace)
    : QObject(window), FWindow(window), FDesignedPlace(designedPlace) {
  FWindow->installEventFilter(this);
  for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    Watch(screen);
    ScreensChanged();
  });
  // By the time this arrives the screen has left the list of screens.
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TScreenWatch::ScreensChanged);
}

void TScreenWatch::Watch(QScreen* screen) {
  // A screen announced twice is still watched once.
  connect(screen, &QScreen::geometryChanged, this, &TScreenWatch::ScreensChanged,
          Qt::UniqueConnection);
  connect(screen, &QScreen::availableGeometryChanged, this, &TScreenWatch::ScreensChanged,
          Qt::UniqueConnection);
}

void TScreenWatch::ScreensChanged() {
  // A hidden window is checked when it is shown again, against the screens of that moment.
  if (FWindow->isVisible()) MoveOntoScreens(*FWindow);
}

void TScreenWatch::Shown() {
  // A place the program chose shows the window whole; a place the user left it at (part of
  // it over an edge, perhaps on purpose) only has to stay within reach.
  const bool whole = FDesignedPlace && !FShownBefore;
  FShownBefore = true;
  if (!whole) {
    MoveOntoScreens(*FWindow);
    return;
  }
  FAwaitingFrame = true;
  if (QWindow* handle = FWindow->windowHandle()) handle->installEventFilter(this);
  MoveOntoScreens(*FWindow, FrameGeometry(*FWindow).size());
}

bool TScreenWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // Sent before the window is mapped: it appears at its checked place.
      if (watched == FWindow && !event->spontaneous()) Shown();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
      if (FAwaitingFrame && !FrameMargins(*FWindow).isNull()) {
        // Until the framed window is seen whole: a window manager may still move it to a
        // place of its own choosing, or back to the one asked for before the frame came.
        const QRect frame = FrameGeometry(*FWindow);
        if (FitOnScreens(frame, ScreenAreas(), frame.size()) == frame.topLeft())
          FAwaitingFrame = false;
        else
          MoveOntoScreens(*FWindow, frame.size());
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vd
