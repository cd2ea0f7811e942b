#include "settings/CentreOnScreen.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/ScreenAreas.h"
#include "platform/ScreenFit.h"

namespace vd {

namespace {

void Centre(QWidget& window) {
  // A window larger than a small screen keeps its title bar on it.
  window.move(CentreOnScreens(FrameGeometry(window), ScreenAreas()));
}

// The window manager frames a window only once it is mapped: until then only the window
// itself can be centred, and its title bar then lifts it off the middle (about 10 pixels
// under openbox). Once the frame is known, this centres the window again, once: a later move
// is the user's own. It goes with the window's first hiding, framed or not.
class TCentreOnceFramed : public QObject {
 public:
  explicit TCentreOnceFramed(QWidget& window)
      : QObject(&window), FWindow(&window), FMargins(FrameMargins(window)) {
    window.installEventFilter(this);
    // Where the window manager keeps the window in place, its first exposure is the only
    // news of the frame.
    if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (FDone || !FWindow) return false;
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Expose:
        if (FrameMargins(*FWindow) != FMargins) {
          FDone = true;
          Centre(*FWindow);
          deleteLater();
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
  QPointer<QWidget> FWindow;
  QMargins FMargins;
  bool FDone = false;
};

}  // namespace

void CentreOnScreen(QWidget& window) {
  Centre(window);
  new TCentreOnceFramed(window);
}

}  // namespace vd
