#include "clock/ClockIcon.h"

#include <cmath>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace vd {

namespace {

// Colours of the old 16-colour palette, so the picture matches the clock's navy and silver.
const QColor kNavy(0, 0, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kMaroon(128, 0, 0);

// The small face is set pixel by pixel: an antialiased circle at 16 pixels is a blur of
// in-between colours, while whole pixels give the crisp look of a 16-colour icon.
QPixmap SmallFace() {
  constexpr int kSize = 16;
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0);
      if (d > 8.0) continue;
      image.setPixelColor(x, y, d > 6.6 ? kNavy : d > 5.6 ? kSilver : kWhite);
    }

  QPainter p(&image);
  // Marks at twelve, three, six and nine; hands at three o'clock, both on the pixel grid.
  p.fillRect(7, 3, 2, 1, kNavy);
  p.fillRect(12, 7, 1, 2, kNavy);
  p.fillRect(7, 12, 2, 1, kNavy);
  p.fillRect(3, 7, 1, 2, kNavy);
  p.fillRect(7, 4, 1, 4, kBlack);   // the minute hand, to twelve
  p.fillRect(7, 7, 4, 1, kBlack);   // the shorter hour hand, to three
  p.fillRect(7, 7, 1, 1, kMaroon);  // the hub
  return QPixmap::fromImage(image);
}

// The same face for trays that want twice the size, drawn smooth.
QPixmap LargeFace() {
  constexpr int kSize = 32;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kNavy);
  p.drawEllipse(QRectF(0, 0, kSize, kSize));
  p.setBrush(kSilver);
  p.drawEllipse(QRectF(3, 3, kSize - 6, kSize - 6));
  p.setBrush(kWhite);
  p.drawEllipse(QRectF(5, 5, kSize - 10, kSize - 10));

  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(15, 6, 2, 3, kNavy);
  p.fillRect(23, 15, 3, 2, kNavy);
  p.fillRect(15, 23, 2, 3, kNavy);
  p.fillRect(6, 15, 3, 2, kNavy);
  p.fillRect(15, 9, 2, 8, kBlack);
  p.fillRect(15, 15, 7, 2, kBlack);
  p.fillRect(14, 14, 4, 4, kMaroon);
  return pixmap;
}

}  // namespace

QIcon ClockIcon() {
  QIcon icon;
  icon.addPixmap(SmallFace());
  icon.addPixmap(LargeFace());
  return icon;
}

}  // namespace vd
