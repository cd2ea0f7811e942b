#include <set>

#include <gtest/gtest.h>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include "GuiFixtures.h"
#include "clock/ClockIcon.h"

namespace vd {
namespace {

class ClockIconTest : public ::testing::TestWithParam<int> {};

QImage TrayPicture(int size) {
  return ClockIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The tray shows its own background around the round face; the face itself is opaque,
// with a navy rim and hands that stand out from the dial.
TEST_P(ClockIconTest, IsARoundNavyFaceWithHands) {
  const int size = GetParam();
  ASSERT_TRUE(ClockIcon().availableSizes().contains(QSize(size, size)));
  const QImage image = TrayPicture(size);
  ASSERT_EQ(image.size(), QSize(size, size));

  for (QPoint corner :
       {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();

  // The rim: its outermost pixel may be smoothed into the background, the next one is navy.
  const QRgb navy = QColor(0, 0, 128).rgba();
  for (QPoint edge : {QPoint(size / 2, 0), QPoint(0, size / 2), QPoint(size / 2, size - 1),
                      QPoint(size - 1, size / 2)}) {
    const QPoint inward = edge + QPoint(edge.x() == 0          ? 1
                                        : edge.x() == size - 1 ? -1
                                                               : 0,
                                        edge.y() == 0          ? 1
                                        : edge.y() == size - 1 ? -1
                                                               : 0);
    EXPECT_TRUE(image.pixel(edge) == navy || image.pixel(inward) == navy)
        << edge.x() << "," << edge.y();
  }

  std::set<QRgb> inside;
  for (int y = size / 4; y < size * 3 / 4; ++y)
    for (int x = size / 4; x < size * 3 / 4; ++x) {
      EXPECT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
      inside.insert(image.pixel(x, y));
    }
  EXPECT_TRUE(inside.count(QColor(255, 255, 255).rgba()));
  EXPECT_TRUE(inside.count(QColor(0, 0, 0).rgba()));
}

// The picture is made at every start: it may not bring the image plugins (and through the SVG
// one, the SVG library) into the clock, where they would stay for the whole run.
TEST(ClockIconLoading, LoadsNoImagePlugin) {
  const QIcon icon = ClockIcon();
  ASSERT_EQ(icon.availableSizes().size(), 4);
  ASSERT_TRUE(test::IsLoaded("libQt6Gui"));
  EXPECT_FALSE(test::IsLoaded("/imageformats/")) << "an image plugin was loaded";
  EXPECT_FALSE(test::IsLoaded("libQt6Svg")) << "the SVG library was loaded";
}

// One look: the icons installed for the menu were drawn from the same picture as the tray's,
// pixel for pixel.
TEST_P(ClockIconTest, IsTheInstalledIconPixelForPixel) {
  const int size = GetParam();
  const QString file = QStringLiteral(VD_ICON_DIR "/%1x%1/apps/" VD_APP_ID ".png").arg(size);
  const QImage installed(file);
  ASSERT_FALSE(installed.isNull()) << file.toStdString();
  EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), TrayPicture(size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClockIconTest, ::testing::Values(16, 22, 24, 32));

}  // namespace
}  // namespace vd
