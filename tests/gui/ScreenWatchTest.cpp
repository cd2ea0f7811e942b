// Windows kept within reach of the screens: the clock at start, when screens change while it
// runs and when it is shown again; the alarms list at its designed place; the centred windows
// on a small screen. The screen list comes from its seam; the signals are Qt's own.
#include <functional>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ClockFixture.h"
#include "GuiFixtures.h"
#include "alarms/TfmAlarms.h"
#include "alarms/TfmReminder.h"
#include "clock/TForm1.h"
#include "platform/desktop/ScreenAreas.h"
#include "platform/desktop/TScreenWatch.h"
#include "settings/ClockValues.h"
#include "settings/TfmAbout.h"
#include "settings/TfmSettings.h"

namespace vd::test {
namespace {

const QRect kLaptop(0, 0, 1280, 800);
const QRect kRightOfLaptop(1280, 0, 1280, 800);

/// The screens as the program sees them, until the test ends.
class ScreenLayout {
 public:
  explicit ScreenLayout(QList<QRect> areas) : Areas(std::move(areas)) {
    SetScreenAreasSource([this] { return Areas; });
  }
  ~ScreenLayout() { SetScreenAreasSource({}); }
  QList<QRect> Areas;
};

void StorePlace(int left, int top) {
  TRegistry store;
  store.OpenKey(SettingsKey, true);
  store.WriteInteger("WinLeft", left);
  store.WriteInteger("WinTop", top);
}

QPoint StoredPlace() {
  TRegistry store;
  store.OpenKey(SettingsKey, false);
  return {store.ReadInteger("WinLeft"), store.ReadInteger("WinTop")};
}

QScreen* Screen() {
  return QGuiApplication::primaryScreen();
}

class ClockOnScreensTest : public ClockFixture {
 protected:
  /// A running clock, shown and ticked once, moved to `place` as a drag would.
  TForm1& ShownAt(QPoint place) {
    TForm1& f = MakeForm();
    f.show();
    f.tmrTimer();
    f.move(place);
    return f;
  }

  ScreenLayout screens{{kLaptop}};
};

struct StartCase {
  const char* name;
  QList<QRect> screens;
  QPoint stored;
  QPoint shown;  // the clock's designed size, 172 x 34, until its first tick
};

const StartCase kStartCases[] = {
    {"a larger layout", {kLaptop}, {3000, 2000}, {1108, 766}},
    {"a screen that is gone", {kLaptop}, {2400, 300}, {1108, 300}},
    {"left of a screen at a negative origin",
     {kLaptop, {-1280, 0, 1280, 800}},
     {-5000, 300},
     {-1280, 300}},
    {"partly over an edge, left alone", {kLaptop}, {1200, 780}, {1200, 780}},
    {"on the screen", {kLaptop}, {321, 123}, {321, 123}},
};

class ClockStartTest : public ClockOnScreensTest,
                       public ::testing::WithParamInterface<StartCase> {};

TEST_P(ClockStartTest, ASavedPlaceIsCheckedOnceLoaded) {
  const StartCase& c = GetParam();
  screens.Areas = c.screens;
  StorePlace(c.stored.x(), c.stored.y());
  TForm1& f = MakeForm();
  EXPECT_EQ(f.pos(), c.shown) << "before the first showing";
  EXPECT_EQ(StoredPlace(), c.stored) << "the move itself writes nothing";
  f.show();
  EXPECT_EQ(f.pos(), c.shown);
  f.SaveSettings();
  EXPECT_EQ(StoredPlace(), c.shown) << "the next save writes where the clock is";
}

INSTANTIATE_TEST_SUITE_P(Places, ClockStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(ClockOnScreensTest, AHiddenStartIsCheckedAtStartAndWhenShown) {
  StorePlace(3000, 2000);
  {
    TRegistry store;
    store.OpenKey(SettingsKey, false);
    store.WriteBool("Hidden", true);
  }
  TForm1& f = MakeForm();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.pos(), QPoint(1108, 766));
  screens.Areas = {{0, 0, 1024, 600}};
  f.Hide1Click();  // "&Show"
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.pos(), QPoint(1024 - f.width(), 600 - f.height()));
}

struct SignalCase {
  const char* name;
  std::function<void()> emitIt;
};

const SignalCase kSignalCases[] = {
    {"screenRemoved", [] { emit qGuiApp->screenRemoved(Screen()); }},
    {"screenAdded", [] { emit qGuiApp->screenAdded(Screen()); }},
    {"availableGeometryChanged",
     [] { emit Screen()->availableGeometryChanged(Screen()->availableGeometry()); }},
    {"geometryChanged", [] { emit Screen()->geometryChanged(Screen()->geometry()); }},
};

class ScreenSignalTest : public ClockOnScreensTest,
                         public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ScreenSignalTest, BringsARunningClockBackAndTicksNeverDo) {
  screens.Areas = {kLaptop, kRightOfLaptop};
  TForm1& f = ShownAt({2300, 300});
  // The right screen goes; until the desktop says so, the clock stays, tick after tick.
  screens.Areas = {kLaptop};
  f.tmrTimer();
  f.tmrTimer();
  EXPECT_EQ(f.pos(), QPoint(2300, 300));
  GetParam().emitIt();
  EXPECT_EQ(f.pos(), QPoint(1280 - f.width(), 300));
  // A change that leaves the clock reachable leaves it where it is.
  f.move(1200, 780);  // 80 x 20 px on the screen
  GetParam().emitIt();
  EXPECT_EQ(f.pos(), QPoint(1200, 780));
}

INSTANTIATE_TEST_SUITE_P(Signals, ScreenSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockOnScreensTest, AHiddenClockIsCheckedWhenShownAgain) {
  screens.Areas = {kLaptop, kRightOfLaptop};
  TForm1& f = ShownAt({2300, 300});
  f.Hide1Click();
  ASSERT_FALSE(f.isVisible());
  screens.Areas = {kLaptop};
  emit qGuiApp->screenRemoved(Screen());
  EXPECT_EQ(f.pos(), QPoint(2300, 300)) << "not while hidden";
  f.tiDblClick(nullptr);
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.pos(), QPoint(1280 - f.width(), 300));
}

TEST_F(ClockOnScreensTest, ScreensAddedLaterAreWatchedToo) {
  TForm1& f = ShownAt({300, 300});
  auto* watch = f.findChild<TScreenWatch*>();
  ASSERT_NE(watch, nullptr);
  // As if the screen had come after the clock: the watch does not know it yet.
  QObject::disconnect(Screen(), nullptr, watch, nullptr);
  screens.Areas = {{0, 0, 200, 200}};
  emit Screen()->availableGeometryChanged(Screen()->availableGeometry());
  EXPECT_EQ(f.pos(), QPoint(300, 300)) << "an unwatched screen";
  screens.Areas = {kLaptop};
  emit qGuiApp->screenAdded(Screen());
  screens.Areas = {{0, 0, 200, 200}};
  emit Screen()->availableGeometryChanged(Screen()->availableGeometry());
  EXPECT_EQ(f.pos(), QPoint(200 - f.width(), 200 - f.height()));
}

// ---- other windows ------------------------------------------------------------------------

/// Whether a window's frame shows on `area`: wholly where it fits, from the area's top or
/// left edge where it is larger.
::testing::AssertionResult ShownOn(const QWidget& window, const QRect& area) {
  const QRect frame = window.frameGeometry();
  const bool xOk = frame.width() <= area.width()
                       ? frame.left() >= area.left() && frame.right() <= area.right()
                       : frame.left() == area.left();
  const bool yOk = frame.height() <= area.height()
                       ? frame.top() >= area.top() && frame.bottom() <= area.bottom()
                       : frame.top() == area.top();
  if (xOk && yOk) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
         << frame.height() << " on " << area.x() << "," << area.y() << " " << area.width() << "x"
         << area.height();
}

class AlarmsListOnScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore = std::make_unique<TRegistry>();
    window = std::make_unique<TfmAlarms>();
  }
  void TearDown() override {
    window.reset();
    SettingsStore.reset();
    ProcessEvents();
  }
  TempConfigHome home;
  MessageRecorder messages;
  ScreenLayout screens{{kLaptop}};
  std::unique_ptr<TfmAlarms> window;
};

TEST_F(AlarmsListOnScreensTest, TheDesignedPlaceWhereItFits) {
  window->Show();
  EXPECT_EQ(window->pos(), QPoint(649, 288));
}

TEST_F(AlarmsListOnScreensTest, ASmallScreenShowsItWholeThenLeavesItWhereTheUserPutsIt) {
  const QRect small(0, 0, 640, 480);
  screens.Areas = {small};
  window->Show();
  EXPECT_TRUE(ShownOn(*window, small));
  // Dragged partly off the screen, closed and opened again: still in reach, so it stays.
  window->move(600, 100);
  window->aCloseExecute();
  ASSERT_FALSE(window->isVisible());
  window->Show();
  EXPECT_EQ(window->pos(), QPoint(600, 100));
  // The screen shrinks under it while it is open.
  const QRect smaller(0, 0, 560, 420);
  screens.Areas = {smaller};
  emit Screen()->availableGeometryChanged(Screen()->availableGeometry());
  EXPECT_TRUE(ShownOn(*window, smaller));
}

struct CentredCase {
  const char* name;
  std::function<QWidget*()> open;
};

const CentredCase kCentredCases[] = {
    {"settings",
     [] {
       auto* w = new TfmSettings();
       w->Show();
       return static_cast<QWidget*>(w);
     }},
    {"About",
     [] {
       auto* w = new TfmAbout();
       w->show();
       return static_cast<QWidget*>(w);
     }},
    {"reminder",
     [] {
       auto* w = new TfmReminder();
       w->Show();
       return static_cast<QWidget*>(w);
     }},
};

class CentredOnScreensTest : public ::testing::TestWithParam<CentredCase> {
 protected:
  TempConfigHome home;
  MessageRecorder messages;
  ScreenLayout screens{{kLaptop}};
};

TEST_P(CentredOnScreensTest, ShowsOnASmallScreenWithItsTitleBar) {
  // Away from the origin, and smaller than the settings and About windows.
  const QRect small(100, 50, 400, 300);
  screens.Areas = {small};
  std::unique_ptr<QWidget> window(GetParam().open());
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(ShownOn(*window, small));
  window->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, CentredOnScreensTest, ::testing::ValuesIn(kCentredCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vd::test
