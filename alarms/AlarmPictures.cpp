/*
 * Draws the alarm window's pictures in code instead of loading image files. Picture gives a
 * drawing lambda an antialiased painter on a transparent 16 × 16 image and wraps the result as an
 * icon. OutlinedLine draws the cross, the check mark and the door's arrow as a light stroke over a
 * darker rim. Callers pick from AlarmListImages by position, so the order of its list matters.
 */
#include "alarms/AlarmPictures.h"

#include <functional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace vd {

namespace {

// The side of every picture in pixels. Coordinates ending in .5 put a 1-pixel outline on pixel
// centres, so it stays sharp under antialiasing.
constexpr int kSize = 16;

const QColor kOutline(40, 40, 40);
const QColor kGreen(40, 170, 40);
const QColor kDarkGreen(0, 90, 0);
const QColor kRed(210, 30, 30);
const QColor kDarkRed(110, 0, 0);

// A transparent 16 × 16 picture drawn by `draw` with antialiasing.
QIcon Picture(const std::function<void(QPainter&)>& draw) {
  // The premultiplied ARGB format is filled with transparent first, so pixels no drawing covers
  // stay see-through. The painter is ended before the image becomes a pixmap.
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  p.end();
  return QIcon(QPixmap::fromImage(image));
}

// A line drawn twice, wide and dark, then narrower and light: it stands out on any background.
void OutlinedLine(QPainter& p, const QPolygonF& points, const QColor& outline, const QColor& fill,
                  qreal width) {
  // The rim pen is 2 wider than the stroke, which leaves a 1-pixel dark edge on each side. For
  // example, a width of 2.5 gives a 4.5-wide rim.
  p.setPen(QPen(outline, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(points);
  p.setPen(QPen(fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(points);
}

QIcon Pencil() {
  return Picture([](QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawPolygon(QPolygonF({{3.5, 10.5}, {10.5, 3.5}, {13.5, 6.5}, {6.5, 13.5}}));
    p.setBrush(QColor(240, 130, 150));  // the eraser
    p.drawPolygon(QPolygonF({{10.5, 3.5}, {12.5, 1.5}, {15.0, 4.0}, {13.5, 6.5}}));
    p.setBrush(QColor(240, 220, 180));  // the sharpened wood
    p.drawPolygon(QPolygonF({{3.5, 10.5}, {6.5, 13.5}, {1.0, 15.0}}));
  });
}

QIcon Cross() {
  return Picture([](QPainter& p) {
    OutlinedLine(p, QPolygonF({{4, 4}, {12, 12}}), kDarkRed, kRed, 2.5);
    OutlinedLine(p, QPolygonF({{12, 4}, {4, 12}}), kDarkRed, kRed, 2.5);
  });
}

QIcon CheckMark() {
  return Picture([](QPainter& p) {
    OutlinedLine(p, QPolygonF({{3, 8.5}, {6.5, 12}, {13, 3.5}}), kDarkGreen, kGreen, 2.5);
  });
}

QIcon Door() {
  return Picture([](QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(160, 100, 50));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));  // the knob
    p.drawEllipse(QPointF(7.5, 8.5), 1, 1);
    // The way out, to the right.
    OutlinedLine(p, QPolygonF({{9, 8}, {13, 8}}), kDarkGreen, kGreen, 2);
    p.setPen(QPen(kDarkGreen, 1));
    p.setBrush(kGreen);
    // The head is drawn after the shaft, so its base at x 12 covers the shaft's round end near x
    // 13.
    p.drawPolygon(QPolygonF({{15.5, 8}, {12, 4.5}, {12, 11.5}}));
  });
}

QIcon Plus() {
  return Picture([](QPainter& p) {
    p.setPen(Qt::NoPen);
    // The dark bars are 4 wide and the light bars 2 wide, inset by 1 pixel, which leaves a 1-pixel
    // dark border around the plus.
    p.fillRect(QRectF(6, 1, 4, 14), kDarkGreen);
    p.fillRect(QRectF(1, 6, 14, 4), kDarkGreen);
    p.fillRect(QRectF(7, 2, 2, 12), kGreen);
    p.fillRect(QRectF(2, 7, 12, 2), kGreen);
  });
}

}  // namespace

QList<QIcon> AlarmListImages() {
  // An index into this list means a picture, so entries may only be appended, never reordered.
  return {Pencil(), Cross(), CheckMark(), Door(), Plus()};
}

QIcon LoudspeakerPicture() {
  return Picture([](QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(1.5, 5.5, 3, 5));
    p.setBrush(QColor(170, 170, 180));
    p.drawPolygon(QPolygonF({{4.5, 5.5}, {8.5, 1.5}, {8.5, 14.5}, {4.5, 10.5}}));
    // Two waves going out from the cone.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: each arc starts 50° below the rightward horizontal and
    // spans 100°, so the waves open to the right of the cone.
    p.drawArc(QRectF(6.5, 5, 6, 6), -50 * 16, 100 * 16);
    p.drawArc(QRectF(5, 2, 10, 12), -50 * 16, 100 * 16);
  });
}

}  // namespace vd
