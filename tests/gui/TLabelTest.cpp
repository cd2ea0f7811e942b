// The time label's painting: plain text, or text that cuts itself out of what is beneath.
#include "platform/widgets/TLabel.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

namespace vd {
namespace {

// The label drawn over an opaque red picture, as a window with an alpha channel holds it.
QImage DrawnOverRed(TLabel& label) {
  QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  QPainter painter(&image);
  label.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(TLabelPainting, ErasingTextCutsItsGlyphsOutOfWhatIsBeneath) {
  TLabel label;
  TFont font;
  font.Size = 40;
  font.Style = fsBold;
  font.Color = clNavy;
  label.SetFont(font);
  label.SetCaption("88");

  const QImage plain = DrawnOverRed(label);
  label.SetErases(true);
  const QImage erased = DrawnOverRed(label);

  int glyph = 0, clear = 0, kept = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const QColor before = plain.pixelColor(x, y);
      const QColor after = erased.pixelColor(x, y);
      if (before == QColor(Qt::red)) {
        // Beside the text nothing changes.
        if (after == QColor(Qt::red)) ++kept;
        continue;
      }
      if (before.rgb() != QColor(0, 0, 128).rgb()) continue;  // only the glyphs' cores
      ++glyph;
      if (after.alpha() == 0) ++clear;
    }
  }
  EXPECT_GT(glyph, 100);
  EXPECT_EQ(clear, glyph) << "every pixel the text covers fully is see-through";
  EXPECT_GT(kept, 100);
}

}  // namespace
}  // namespace vd
