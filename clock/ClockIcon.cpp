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

// The same face for the larger sizes trays ask for (22 and 24 pixels are common, 32 on
// dense screens): the circles smooth, the marks and hands on whole pixels so they stay sharp
// instead of being scaled down from another size.
QPixmap LargeFace(int size) {
  const auto scaled = [size](int at32) { return (at32 * size + 16) / 32; };
  const int c = size / 2;
  const int silver = scaled(3);
  const int white = scaled(5);
  const int markInset = white + 1;
  const int markLength = scaled(3);
  const int hub = size >= 32 ? 4 : 2;

  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kNavy);
  p.drawEllipse(QRectF(0, 0, size, size));
  p.setBrush(kSilver);
  p.drawEllipse(QRectF(silver, silver, size - 2 * silver, size - 2 * silver));
  p.setBrush(kWhite);
  p.drawEllipse(QRectF(white, white, size - 2 * white, size - 2 * white));

  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(c - 1, markInset, 2, markLength, kNavy);
  p.fillRect(size - markInset - markLength, c - 1, markLength, 2, kNavy);
  p.fillRect(c - 1, size - markInset - markLength, 2, markLength, kNavy);
  p.fillRect(markInset, c - 1, markLength, 2, kNavy);
  const int minuteFrom = markInset + markLength;
  p.fillRect(c - 1, minuteFrom, 2, c + 1 - minuteFrom, kBlack);
  p.fillRect(c - 1, c - 1, scaled(7), 2, kBlack);
  p.fillRect(c - hub / 2, c - hub / 2, hub, hub, kMaroon);
  return pixmap;
}

}  // namespace

QIcon ClockIcon() {
  QIcon icon;
  icon.addPixmap(SmallFace());
  for (int size : {22, 24, 32}) icon.addPixmap(LargeFace(size));
  return icon;
}

}  // namespace vd
