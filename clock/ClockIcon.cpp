#include "clock/ClockIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vd {

// The same drawing is installed as the application's icon, and its PNG sizes are made from
// it through this function at build time, so the menu, the tray and the windows show one
// picture.
QImage ClockFace(int size) {
  QSvgRenderer renderer(QStringLiteral(":/velvetdial/clock-face.svg"));
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

QIcon ClockIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32}) icon.addPixmap(QPixmap::fromImage(ClockFace(size)));
  return icon;
}

}  // namespace vd
