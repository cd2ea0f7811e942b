#include "platform/desktop/CentreOnScreen.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/desktop/ScreenAreas.h"
#include "platform/desktop/ScreenFit.h"

namespace vd {

namespace {

void Centre(QWidget& window, const TTakenPlaces& taken) {
  // A window larger than a small screen keeps its title bar on it.
  const QMargins frame = FrameMargins(window);
  const QList<QRect> areas = ScreenAreas();
  QPoint frameAt = CentreOnScreens(FrameGeometry(window), areas);
  if (taken) {
    // A title bar's height: the frame's top, but at least the style's (the frame may not be
    // there yet, or be a bare border).
    const int step = std::max(
        frame.top(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    frameAt = CascadeOnScreens(QRect(frameAt, FrameGeometry(window).size()), taken(), step, areas);
  }
  // The window itself is placed, inside the frame the window manager reports now: move()
  // would subtract the frame as the widget last heard of it, which may still be none just
  // after the frame came, and the window would stand a title bar's height too high.
  window.setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), window.size()));
}

// The window manager frames a window only once it is mapped: until then only the window
// itself can be centred, and its title bar then lifts it off the middle (about 10 pixels
// under openbox). While the frame is being built its figures may change more than once (a
// frame of 1 x 1 at first, then its borders, then its title bar), so the window is centred
// again at each change of its frame for a short while after it is shown. A move of the user's
// own leaves the frame as it is and is kept. The watch ends with the window's first hiding.
class TCentreWhileFramed : public QObject {
 public:
  TCentreWhileFramed(QWidget& window, TTakenPlaces taken)
      : QObject(&window),
        FWindow(&window),
        FTaken(std::move(taken)),
        FMargins(FrameMargins(window)) {
    window.installEventFilter(this);
    // Where the window manager keeps the window in place, its first exposure is the only
    // news of the frame.
    if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
    // Long enough for a window manager under load to finish its frame; later changes (another
    // theme, another manager) leave the window where the user has it.
    QTimer::singleShot(kFramingMs, this, &QObject::deleteLater);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (FDone || !FWindow) return false;
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Expose:
        if (const QMargins margins = FrameMargins(*FWindow); margins != FMargins) {
          FMargins = margins;
          Centre(*FWindow, FTaken);
        }
        break;
      case QEvent::Hide:
        if (watched == FWindow) {
          FDone = true;
          deleteLater();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr int kFramingMs = 3000;
  QPointer<QWidget> FWindow;
  TTakenPlaces FTaken;
  QMargins FMargins;
  bool FDone = false;
};

}  // namespace

void CentreOnScreen(QWidget& window, TTakenPlaces taken) {
  Centre(window, taken);
  new TCentreWhileFramed(window, std::move(taken));
}

}  // namespace vd
