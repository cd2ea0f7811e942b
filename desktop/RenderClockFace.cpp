// Build-time tool: writes the clock face as the hicolor theme's PNG icons, through the very
// function that draws the tray picture, so every size comes from the one drawing.
// Usage: velvetdial_clock_face ICON_NAME OUTPUT_FOLDER SIZE...
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QString>

#include "clock/ClockIcon.h"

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
    if (size <= 0 || !QDir().mkpath(apps) || !vd::ClockFace(size).save(file, "PNG")) {
      std::fprintf(stderr, "velvetdial_clock_face: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
