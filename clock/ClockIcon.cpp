#include "clock/ClockIcon.h"

#include <QString>

namespace vd {

// The pictures were drawn at build time from the drawing installed as the application's
// icon (desktop/RenderClockFace.cpp), so the menu, the tray and the windows show one picture.
// PNG is read by Qt itself: no image plugin and no SVG renderer is loaded for them.
QIcon ClockIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32})
    icon.addFile(QStringLiteral(":/velvetdial/tray-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace vd
