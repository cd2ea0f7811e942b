#include "clock/ClockIcon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace vd {

// The pictures were drawn at build time from the drawing installed as the application's
// icon (desktop/RenderClockFace.cpp), so the menu, the tray and the windows show one picture.
// PNG is read by Qt itself. The format is named: a file given to QIcon alone has its format
// guessed from its content, which loads every image plugin there is (and with the SVG plugin
// the SVG library) into the clock for good.
QIcon ClockIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32}) {
    QImageReader reader(QStringLiteral(":/velvetdial/tray-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

}  // namespace vd
