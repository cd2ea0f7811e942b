// Where a window goes for a layout of screens: the rule alone, as a table of layouts.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "GuiFixtures.h"
#include "platform/desktop/ScreenFit.h"

namespace vd::test {
namespace {

// The clock's designed size. With kLaptop's 1280 x 800 it gives the far corner seen in many cases:
// 1280 - 172 = 1108 and 800 - 34 = 766.
const QSize kClock(172, 34);
const QRect kLaptop(0, 0, 1280, 800);
const QRect kRightOfLaptop(1280, 0, 1280, 800);

// A clock-sized window with its top-left corner at (x, y).
QRect Clock(int x, int y) {
  return {QPoint(x, y), kClock};
}

// One layout: the screens, the window as it stands, the part of it that must show, and where
// FitOnScreens is expected to put its top-left corner.
struct FitCase {
  const char* name;
  QList<QRect> screens;  // available areas, the primary screen's first
  QRect window;
  QSize needed;
  QPoint place;
};

// Going by the case names, the cases that pass kReachablePart leave a window alone while at least
// 16 x 16 px of it lies on one screen. For example, (1264, 784) keeps exactly 16 x 16 on the
// laptop and stays, while (1265, 300) keeps 15 px and goes to x = 1108. The cases that pass the
// window's own size want it whole: on a 640 x 480 screen, 494 x 351 moves to (640 - 494, 480 -
// 351) = (146, 129).
const FitCase kFitCases[] = {
    {"on one screen", {kLaptop}, Clock(200, 150), kReachablePart, {200, 150}},
    {"saved far beyond one screen", {kLaptop}, Clock(3000, 2000), kReachablePart, {1108, 766}},
    {"beyond the right edge keeps its distance from the top",
     {kLaptop},
     Clock(1500, 300),
     kReachablePart,
     {1108, 300}},
    {"above and left of the screen", {kLaptop}, Clock(-500, -90), kReachablePart, {0, 0}},
    {"on the second of two side by side",
     {kLaptop, kRightOfLaptop},
     Clock(2300, 700),
     kReachablePart,
     {2300, 700}},
    // The right screen is gone; the clock was near its top-right corner.
    {"its screen removed", {kLaptop}, Clock(2370, 20), kReachablePart, {1108, 20}},
    // Below the shorter right screen, 80 px right of the taller left one: the shortest
    // move is up onto the right screen (134 px), not left onto the nearer edge (252 px).
    {"below the shorter of two screens",
     {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}},
     Clock(2000, 900),
     kReachablePart,
     {2000, 766}},
    {"on a screen left of the origin",
     {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
     Clock(-1000, 200),
     kReachablePart,
     {-1000, 200}},
    {"beyond a screen left of the origin",
     {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
     Clock(-3000, 1100),
     kReachablePart,
     {-1280, 990}},
    {"above a screen above the origin",
     {kLaptop, {0, -1080, 1920, 1080}},
     Clock(100, -1200),
     kReachablePart,
     {100, -1080}},
    {"partly over the right edge, 20 px on the screen",
     {kLaptop},
     Clock(1260, 300),
     kReachablePart,
     {1260, 300}},
    {"partly over the top-left corner", {kLaptop}, Clock(-150, -10), kReachablePart, {-150, -10}},
    {"exactly 16 x 16 on the screen", {kLaptop}, Clock(1264, 784), kReachablePart, {1264, 784}},
    {"15 px on the screen", {kLaptop}, Clock(1265, 300), kReachablePart, {1108, 300}},
    // 10 px high on each screen: reachable on neither, so it goes wholly onto the right one.
    {"over the corner of two screens",
     {kLaptop, kRightOfLaptop},
     Clock(1270, 790),
     kReachablePart,
     {1280, 766}},
    {"under a panel, only the available area counts",
     {{0, 24, 1280, 776}},
     Clock(300, 0),
     kReachablePart,
     {300, 24}},
    {"larger than the screen", {kLaptop}, {3000, 100, 2000, 300}, kReachablePart, {0, 100}},
    {"smaller than 16 px, on the screen", {kLaptop}, {10, 10, 40, 10}, kReachablePart, {10, 10}},
    {"no screen known", {}, Clock(3000, 2000), kReachablePart, {3000, 2000}},
    {"a screen switched off",
     {{0, 0, 0, 0}, kLaptop},
     Clock(3000, 300),
     kReachablePart,
     {1108, 300}},
    // A window at a designed place is wanted whole.
    {"whole, on a large screen", {kLaptop}, {649, 288, 494, 351}, {494, 351}, {649, 288}},
    {"whole, on a medium screen",
     {{0, 0, 1024, 768}},
     {649, 288, 494, 351},
     {494, 351},
     {530, 288}},
    {"whole, on a small screen", {{0, 0, 640, 480}}, {649, 288, 494, 351}, {494, 351}, {146, 129}},
};

// Runs Place once for each entry of kFitCases.
class FitOnScreensTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOnScreensTest, Place) {
  const FitCase& c = GetParam();
  const QPoint place = FitOnScreens(c.window, c.screens, c.needed);
  EXPECT_EQ(place, c.place);
  // A window that moved and fits on a screen is now wholly on one.
  const QRect moved(place, c.window.size());
  // Whether one screen contains the moved window entirely.
  const auto holds = [&](const QRect& s) { return s.contains(moved); };
  // Whether a screen is large enough to contain the moved window at all, wherever it stands.
  const auto fits = [&](const QRect& s) {
    return s.width() >= moved.width() && s.height() >= moved.height();
  };
  // The containment check runs only when the window moved and some screen could hold it. "larger
  // than the screen" (2000 px wide on 1280) and "no screen known" skip it.
  if (place != c.window.topLeft() && std::any_of(c.screens.begin(), c.screens.end(), fits)) {
    EXPECT_TRUE(std::any_of(c.screens.begin(), c.screens.end(), holds));
  }
}

// Each test is named from its case's name through CaseName.
INSTANTIATE_TEST_SUITE_P(Layouts, FitOnScreensTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// One layout for CentreOnScreens: the screens, the window, and where its top-left corner is
// expected.
struct CentreCase {
  const char* name;
  QList<QRect> screens;
  QRect window;
  QPoint place;
};

// "fits": (1280 - 250) / 2 = 515 and (800 - 328) / 2 = 236. The window's centre picks the screen.
// In "on the screen holding its centre", (1625, 264) lies on the right screen, so x = 1280 + (1920
// - 250) / 2 = 2115. A window larger than its screen goes to the screen's top-left corner.
const CentreCase kCentreCases[] = {
    {"fits", {kLaptop}, {0, 0, 250, 328}, {515, 236}},
    {"larger than a small screen keeps its title bar on it",
     {{0, 0, 400, 300}},
     {0, 0, 473, 364},
     {0, 0}},
    {"larger than a small screen under a panel", {{10, 24, 400, 300}}, {0, 0, 473, 364}, {10, 24}},
    {"on the screen holding its centre",
     {kLaptop, {1280, 0, 1920, 1080}},
     {1500, 100, 250, 328},
     {2115, 376}},
    {"on no screen goes to the primary",
     {kLaptop, kRightOfLaptop},
     {5000, 5000, 250, 328},
     {515, 236}},
    {"no screen known", {}, {40, 50, 250, 328}, {40, 50}},
};

class CentreOnScreensTest : public ::testing::TestWithParam<CentreCase> {};

// CentreOnScreens gets only the window and the screens; it takes no size to keep visible.
TEST_P(CentreOnScreensTest, Place) {
  const CentreCase& c = GetParam();
  EXPECT_EQ(CentreOnScreens(c.window, c.screens), c.place);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CentreOnScreensTest, ::testing::ValuesIn(kCentreCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// A reminder (222 x 142 with its frame) centred on the laptop stands at (529, 329); another
// open at that corner sends it a title bar's height (20) right and down.
const QSize kReminder(222, 142);
// The step between cascaded frames, passed to CascadeOnScreens.
constexpr int kStep = 20;

// One cascade: the screens, where the reminder's frame stands centred, the frames already open,
// and the expected corner.
struct CascadeCase {
  const char* name;
  QList<QRect> screens;
  QPoint centred;       // where the frame stands centred
  QList<QPoint> taken;  // frames' corners of the windows open already
  QPoint place;
};

// Going by these cases, an open corner blocks a place when it lies less than a step away in both
// directions. (538, 320) blocks (529, 329), but (549, 349) does not. A step that would cross the
// screen's right or bottom edge starts again at the top left: (1040, 640) plus 20 gives a right
// edge of 1060 + 222 = 1282 > 1280, so the frame goes to (0, 0).
const CascadeCase kCascadeCases[] = {
    {"none open stays centred", {kLaptop}, {529, 329}, {}, {529, 329}},
    {"one open there steps once", {kLaptop}, {529, 329}, {{529, 329}}, {549, 349}},
    {"two open there in a cascade steps twice",
     {kLaptop},
     {529, 329},
     {{549, 349}, {529, 329}},
     {569, 369}},
    {"one open nearly there (moved by its frame) steps too",
     {kLaptop},
     {529, 329},
     {{538, 320}},
     {549, 349}},
    {"one open half a step off blocks two places and it steps past both",
     {kLaptop},
     {529, 329},
     {{539, 339}},
     {569, 369}},
    {"one open a step away leaves the middle free",
     {kLaptop},
     {529, 329},
     {{549, 349}},
     {529, 329}},
    {"one open elsewhere leaves the middle free", {kLaptop}, {529, 329}, {{100, 100}}, {529, 329}},
    {"a step past the screen's bottom right starts again at its top left",
     {kLaptop},
     {1040, 640},
     {{1040, 640}},
     {0, 0}},
    {"and steps on from there past one open at the top left",
     {kLaptop},
     {1040, 640},
     {{1040, 640}, {0, 0}},
     {20, 20}},
    {"and steps past one half a step off the top left",
     {kLaptop},
     {1040, 640},
     {{1040, 640}, {10, 10}},
     {40, 40}},
    {"on the screen holding it, past its bottom right, to its top left under its panel",
     {kLaptop, {1280, 24, 1920, 1056}},
     {2970, 930},
     {{2970, 930}},
     {1280, 24}},
    {"larger than its screen stays where centring put it",
     {{0, 0, 200, 100}},
     {0, 0},
     {{0, 0}},
     {0, 0}},
    {"on a screen just big enough for it, but not for a step, ends at its top left",
     {{0, 0, 232, 152}},
     {5, 5},
     {{5, 5}},
     {0, 0}},
    {"no screen known stays", {}, {40, 50}, {{40, 50}}, {40, 50}},
};

class CascadeOnScreensTest : public ::testing::TestWithParam<CascadeCase> {};

// The frame is built from the case's centred corner and kReminder's size; the open corners and
// kStep are passed as they are.
TEST_P(CascadeOnScreensTest, Place) {
  const CascadeCase& c = GetParam();
  EXPECT_EQ(CascadeOnScreens(QRect(c.centred, kReminder), c.taken, kStep, c.screens), c.place);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CascadeOnScreensTest, ::testing::ValuesIn(kCascadeCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
}  // namespace vd::test
