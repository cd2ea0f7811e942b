#include "settings/CentreOnScreen.h"

#include <QWidget>

#include "platform/ScreenAreas.h"
#include "platform/ScreenFit.h"

namespace vd {

void CentreOnScreen(QWidget& window) {
  // Before its first showing a window has no frame yet, so this centres what is known of it.
  // A window larger than a small screen keeps its title bar on it.
  window.move(CentreOnScreens(FrameGeometry(window), ScreenAreas()));
}

}  // namespace vd
