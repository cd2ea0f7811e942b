// Build-time tool: draws the clock face from the program's one icon drawing as PNG files:
// the hicolor theme's icons, and the tray pictures built into the program, so every size
// comes from the one drawing and the running clock needs no SVG renderer.
// Usage: velvetdial_clock_face ICON_NAME OUTPUT_FOLDER SIZE...
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace {

// The face, `size` × `size` pixels, with a transparent background around the round face.
QImage ClockFace(int size) {
  QSvgRenderer renderer(QStringLiteral(":/velvetdial/clock-face.svg"));
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: velvetdial_clock_face ICON_NAME OUTPUT_FOLDER SIZE...\n", stderr);
    return 2;
  }
  const QString name = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = apps + '/' + name + ".png";
    if (size <= 0 || !QDir().mkpath(apps) || !ClockFace(size).save(file, "PNG")) {
      std::fprintf(stderr, "velvetdial_clock_face: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
