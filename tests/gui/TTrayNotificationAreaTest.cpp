/*
 * Tests an emulation of the shell's notification-area calls on top of QSystemTrayIcon, plus
 * TTaskIcon built on it. Records are keyed by window and identifier, and are added, modified and
 * deleted through Shell_NotifyIcon. Tray activations are turned into mouse messages that reach the
 * window later, through the event loop. Windows that call WaitForArea are told when a tray appears
 * or vanishes, found by repeatedly calling the probe given to the area. The offscreen tests use
 * SystemNotificationArea with no tray, while the fixture drives a TTrayNotificationArea whose
 * probe the test answers itself.
 */
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>

#include "platform/desktop/TTrayNotificationArea.h"
#include "trayicon/TTaskIcon.h"

namespace vd {
namespace {

// A window that writes down what the area tells it.
class RecordingWindow : public TNotifyIconWindow {
 public:
  // Each call is kept as a (wParam, lParam) pair; the click tests compare these with {identifier,
  // mouse message}.
  void NotifyCallback(std::uint32_t wParam, std::uint32_t lParam) override {
    calls.push_back({wParam, lParam});
  }
  // Counters, so tests can check that each tray change is reported exactly once.
  void AreaAvailable() override { ++available; }
  void AreaLost() override { ++lost; }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  int available = 0;
  int lost = 0;
};

// Every call builds a new pixmap and QIcon, so two records carry icons with different cacheKey
// values, which the modify test relies on to tell them apart.
QIcon FilledIcon(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// The default flags include NIF_MESSAGE, so clicks are reported; strncpy copies at most size minus
// one bytes, so a long tip cannot overrun szTip and its last element is left as constructed.
TNotifyIconData Record(TNotifyIconWindow* window, std::uint32_t id, const char* tip = "tip",
                       std::uint32_t flags = NIF_MESSAGE | NIF_ICON | NIF_TIP) {
  TNotifyIconData data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = flags;
  data.uCallbackMessage = WM_USER;
  data.hIcon = FilledIcon(Qt::blue);
  std::strncpy(data.szTip.data(), tip, data.szTip.size() - 1);
  return data;
}

// The tray icons that are in the tray now.
std::vector<QSystemTrayIcon*> ShownIcons() {
  // Only icons that are children of the application object and visible count as being in the tray;
  // removed icons that are hidden but not yet deleted are skipped.
  std::vector<QSystemTrayIcon*> shown;
  for (QSystemTrayIcon* icon : qApp->findChildren<QSystemTrayIcon*>())
    if (icon->isVisible()) shown.push_back(icon);
  return shown;
}

// The desktop's own area, offscreen: there is no tray to dock in.
TEST(SystemNotificationAreaOffscreen, RefusesEveryRequestWithoutATray) {
  // Precondition: these tests only mean something where the platform reports no tray, as
  // offscreen.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  RecordingWindow window;
  const TNotifyIconData data = Record(&window, 0);
  EXPECT_FALSE(SystemNotificationArea().Shell_NotifyIcon(NIM_ADD, data));
  EXPECT_FALSE(SystemNotificationArea().Shell_NotifyIcon(NIM_MODIFY, data));
  EXPECT_FALSE(SystemNotificationArea().Shell_NotifyIcon(NIM_DELETE, data));
  EXPECT_TRUE(ShownIcons().empty());
  // The system area outlives this test, so the stack window is dropped from it before it goes out
  // of scope.
  SystemNotificationArea().ForgetWindow(&window);
}

TEST(SystemNotificationAreaOffscreen, ATaskIconStaysInactive) {
  TTaskIcon ti;
  ti.SetIcon(FilledIcon(Qt::red));
  ti.SetActive(true);
  // With no tray to dock in, the request to activate is refused and Active stays false.
  EXPECT_FALSE(ti.Active());
}

// The same area with a tray that the test switches on and off: the icons are real
// QSystemTrayIcons, and the test plays the desktop by raising their activation signal.
class TrayAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default interval is saved here and restored in TearDown, so the shortened one cannot
    // leak into other tests.
    savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(kInterval);
  }
  void TearDown() override {
    // The area is destroyed first, then deferred deletes are flushed, so icons released with
    // deleteLater are gone before the next test scans for shown icons.
    area.reset();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QSystemTrayIcon* OnlyIcon() {
    const auto shown = ShownIcons();
    // Null for no icon or more than one, so callers' ASSERT_NE also checks the count.
    return shown.size() == 1 ? shown.front() : nullptr;
  }

  // Waits until the tray has been asked about itself `more` times again.
  void WaitForPolls(int more) {
    // The target is relative to the probes already counted, so earlier polls do not count toward
    // it.
    const int target = probes + more;
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= target; }, 5000));
  }

  // Long against the gap between two statements, so events processed between the presses
  // of a double click come well inside it.
  static constexpr int kInterval = 250;
  int savedInterval = 0;
  bool trayUp = true;
  int probes = 0;
  // The probe counts every query and answers trayUp, so a test plays a tray appearing or vanishing
  // by flipping that flag; the tests wait 10 * 5 ms as ten of the 5 passed here.
  std::unique_ptr<TTrayNotificationArea> area = std::make_unique<TTrayNotificationArea>(
      [this] {
        ++probes;
        return trayUp;
      },
      5);
  RecordingWindow window;
};

TEST_F(TrayAreaTest, AddsEachWindowAndIdentifierOnce) {
  // Duplicates are refused per window and identifier: (window,1), (window,2) and (other,1) are
  // accepted, a second (window,1) and a null window are not, leaving three icons.
  EXPECT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 1, "VelvetDial")));
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 1)));
  RecordingWindow other;
  EXPECT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 2)));
  EXPECT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&other, 1)));
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_ADD, Record(nullptr, 3)));
  EXPECT_EQ(ShownIcons().size(), 3u);
}

TEST_F(TrayAreaTest, RefusesAnAddWhileThereIsNoTray) {
  trayUp = false;
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 0)));
  EXPECT_TRUE(ShownIcons().empty());
}

TEST_F(TrayAreaTest, ShowsTheIconAndTipAndModifiesOnlyWhatTheFlagsName) {
  TNotifyIconData data = Record(&window, 0, "VelvetDial");
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, data));
  QSystemTrayIcon* icon = OnlyIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "VelvetDial");
  EXPECT_EQ(icon->icon().cacheKey(), data.hIcon.cacheKey());

  // The tip is given as UTF-8 bytes and must come back as the same text; NIF_TIP alone leaves the
  // first icon in place even though this record carries a new one.
  TNotifyIconData tipOnly = Record(&window, 0, "Caf\xC3\xA9", NIF_TIP);
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_MODIFY, tipOnly));
  EXPECT_EQ(icon->toolTip(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(icon->icon().cacheKey(), data.hIcon.cacheKey());

  // NIF_ICON alone takes the new icon but ignores the "ignored" tip.
  TNotifyIconData iconOnly = Record(&window, 0, "ignored", NIF_ICON);
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_MODIFY, iconOnly));
  EXPECT_EQ(icon->icon().cacheKey(), iconOnly.hIcon.cacheKey());
  EXPECT_EQ(icon->toolTip(), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST_F(TrayAreaTest, ModifyAndDeleteNeedAnAddedIcon) {
  // Modify and delete fail before any add, for an unknown identifier, and after the record is
  // deleted; an unknown message such as 99 is refused too.
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_MODIFY, Record(&window, 0)));
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_DELETE, Record(&window, 0)));
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 0)));
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_MODIFY, Record(&window, 1)));
  EXPECT_TRUE(area->Shell_NotifyIcon(NIM_DELETE, Record(&window, 0)));
  EXPECT_TRUE(ShownIcons().empty());
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_DELETE, Record(&window, 0)));
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_MODIFY, Record(&window, 0)));
  EXPECT_FALSE(area->Shell_NotifyIcon(99, Record(&window, 0)));
}

// What the desktop reports, and what the window hears of it.
struct ClickCase {
  const char* name;
  std::vector<QSystemTrayIcon::ActivationReason> reasons;
  std::vector<std::uint32_t> expected;
};

// Gives gtest the case name in failure output instead of a dump of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayAreaClickTest : public TrayAreaTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TrayAreaClickTest, ReportsTheMouseMessages) {
  const ClickCase& c = GetParam();
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 4)));
  QSystemTrayIcon* icon = OnlyIcon();
  ASSERT_NE(icon, nullptr);

  // The desktop's reports come as separate events: let what is due run in between.
  for (auto reason : c.reasons) {
    // The window must hear nothing while the signal is being emitted, only once the event loop
    // runs afterwards.
    emit icon->activated(reason);
    // Never from inside the desktop's own signal.
    EXPECT_TRUE(window.calls.empty());
    QCoreApplication::processEvents();
  }

  if (!c.expected.empty()) {
    // The wait happens only when something is expected; the later fixed wait still runs for empty
    // cases, catching any message that arrives late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.calls.size() >= c.expected.size(); }, 5000));
  }
  // Long enough for a delayed click that should not come to have come.
  QTest::qWait(2 * kInterval);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
  // The record was added with identifier 4, so that is the wParam of each expected message.
  for (auto m : c.expected) expected.push_back({4, m});
  EXPECT_EQ(window.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, TrayAreaClickTest,
    ::testing::Values(ClickCase{"LeftClick", {QSystemTrayIcon::Trigger}, {WM_LBUTTONUP}},
                      ClickCase{"DoubleClickAsQtReportsIt",
                                {QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger,
                                 QSystemTrayIcon::DoubleClick},
                                {WM_LBUTTONDBLCLK}},
                      ClickCase{"DoubleClickWithoutTheSecondPress",
                                {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick},
                                {WM_LBUTTONDBLCLK}},
                      ClickCase{"RightClick", {QSystemTrayIcon::Context}, {WM_RBUTTONUP}},
                      ClickCase{"MiddleClick", {QSystemTrayIcon::MiddleClick}, {}},
                      ClickCase{"Unknown", {QSystemTrayIcon::Unknown}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayAreaTest, TwoClicksFarApartAreTwoClicks) {
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 0)));
  QSystemTrayIcon* icon = OnlyIcon();
  ASSERT_NE(icon, nullptr);
  emit icon->activated(QSystemTrayIcon::Trigger);
  // Waiting for the first message before the second Trigger puts the two presses more than an
  // interval apart, so the second one is again a WM_LBUTTONUP.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.calls.size() == 1; }, 5000));
  emit icon->activated(QSystemTrayIcon::Trigger);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.calls.size() == 2; }, 5000));
  EXPECT_EQ(window.calls[1], (std::pair<std::uint32_t, std::uint32_t>{0, WM_LBUTTONUP}));
}

TEST_F(TrayAreaTest, ARecordWithoutACallbackMessageReportsNothing) {
  // The flags leave out NIF_MESSAGE, so a right click must produce no message at all.
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 0, "tip", NIF_ICON | NIF_TIP)));
  QSystemTrayIcon* icon = OnlyIcon();
  ASSERT_NE(icon, nullptr);
  emit icon->activated(QSystemTrayIcon::Context);
  QTest::qWait(2 * kInterval);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(TrayAreaTest, APendingClickDiesWithItsIcon) {
  // The same check runs for both ways of dropping a record: deleting it and forgetting its window.
  for (const auto& drop : std::vector<std::function<void()>>{
           [&] { area->Shell_NotifyIcon(NIM_DELETE, Record(&window, 0)); },
           [&] { area->ForgetWindow(&window); }}) {
    ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 0)));
    QSystemTrayIcon* icon = OnlyIcon();
    ASSERT_NE(icon, nullptr);
    // The Trigger leaves a click pending for the interval; dropping the record at once must cancel
    // it, so nothing arrives in the following wait.
    emit icon->activated(QSystemTrayIcon::Trigger);
    drop();
    EXPECT_TRUE(ShownIcons().empty());
    QTest::qWait(2 * kInterval);
    EXPECT_TRUE(window.calls.empty());
  }
}

TEST_F(TrayAreaTest, AComponentMayRemoveItsIconFromItsOwnDoubleClick) {
  TTaskIcon ti(nullptr, area.get());
  ti.SetIcon(FilledIcon(Qt::red));
  ti.OnDblClick = [&](QObject*) { ti.SetActive(false); };
  ti.SetActive(true);
  ASSERT_TRUE(ti.Active());
  QSystemTrayIcon* icon = OnlyIcon();
  ASSERT_NE(icon, nullptr);
  // QPointer turns null once the tray icon is actually deleted, which shows that removal from
  // inside its own handler ends in deletion rather than a crash or a leak.
  QPointer<QSystemTrayIcon> watched(icon);

  emit icon->activated(QSystemTrayIcon::Trigger);
  emit icon->activated(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ti.Active(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
}

TEST_F(TrayAreaTest, AWaitingWindowHearsOnceWhenTheTrayAppears) {
  trayUp = false;
  area->WaitForArea(&window);
  // A second wait by the same window must not lead to a second notification.
  area->WaitForArea(&window);  // one wait per window
  WaitForPolls(2);
  EXPECT_EQ(window.available, 0);

  trayUp = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.available == 1; }, 5000));
  // Ten more probe periods after the first report, the count must still be one.
  QTest::qWait(10 * 5);
  EXPECT_EQ(window.available, 1);
}

TEST_F(TrayAreaTest, ATrayThatWasThereAllAlongIsNoNews) {
  // Only a change from no tray to a tray is news: a tray seen on the first polls reports nothing,
  // but after it drops and returns the window hears once.
  area->WaitForArea(&window);
  WaitForPolls(2);
  EXPECT_EQ(window.available, 0);

  trayUp = false;
  WaitForPolls(2);
  trayUp = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.available == 1; }, 5000));
}

TEST_F(TrayAreaTest, AForgottenWindowHearsNothing) {
  trayUp = false;
  RecordingWindow other;
  area->WaitForArea(&window);
  area->WaitForArea(&other);
  // Forgetting a window also drops its wait, so only the other window is told.
  area->ForgetWindow(&window);
  trayUp = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.available == 1; }, 5000));
  EXPECT_EQ(window.available, 0);
}

TEST_F(TrayAreaTest, NobodyWaitingMeansNoQuestions) {
  trayUp = false;
  area->WaitForArea(&window);
  WaitForPolls(1);
  // With no window left waiting, polling stops and the probe count stays fixed.
  area->ForgetWindow(&window);
  const int asked = probes;
  QTest::qWait(10 * 5);
  EXPECT_EQ(probes, asked);
}

TEST_F(TrayAreaTest, ATaskIconRefusedAtStartCanComeBackWhenTheTrayAppears) {
  trayUp = false;
  TTaskIcon ti(nullptr, area.get());
  ti.SetIcon(FilledIcon(Qt::red));
  // The task icon's handler retries SetActive, so the activation refused at start succeeds once
  // the tray appears.
  ti.OnAreaAvailable = [&](QObject*) { ti.SetActive(true); };
  ti.SetActive(true);
  EXPECT_FALSE(ti.Active());

  trayUp = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ti.Active(); }, 5000));
  EXPECT_EQ(ShownIcons().size(), 1u);
}

// The panel crashes or restarts while icons are in it: each owner hears once, the icons are
// out of the tray, and a task icon is inactive and waits for the next tray.
TEST_F(TrayAreaTest, ATrayThatGoesAwayTakesItsIconsAndTellsTheirOwners) {
  // Two records of the same window, yet window.lost must reach only one.
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 1)));
  ASSERT_TRUE(area->Shell_NotifyIcon(NIM_ADD, Record(&window, 2)));
  TTaskIcon ti(nullptr, area.get());
  int lostEvents = 0;
  ti.OnAreaLost = [&](QObject*) { ++lostEvents; };
  ti.OnAreaAvailable = [&](QObject*) { ti.SetActive(true); };
  ti.SetActive(true);
  ASSERT_TRUE(ti.Active());
  WaitForPolls(2);
  EXPECT_EQ(window.lost, 0) << "a tray that stays is no news";

  trayUp = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.lost == 1 && lostEvents == 1; }, 5000));
  EXPECT_FALSE(ti.Active());
  EXPECT_TRUE(ShownIcons().empty());
  // Losing the tray dropped the records too, so deleting one afterwards fails.
  EXPECT_FALSE(area->Shell_NotifyIcon(NIM_DELETE, Record(&window, 1)));
  WaitForPolls(2);
  EXPECT_EQ(window.lost, 1);

  trayUp = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ti.Active(); }, 5000));
  EXPECT_EQ(ShownIcons().size(), 1u);
  EXPECT_EQ(lostEvents, 1);
}

// Destroying an active task icon must take its icon out of the tray without an explicit
// SetActive(false).
TEST_F(TrayAreaTest, DestroyingAnActiveTaskIconTakesItsIconOut) {
  auto ti = std::make_unique<TTaskIcon>(nullptr, area.get());
  ti->SetIcon(FilledIcon(Qt::red));
  ti->SetToolTip("VelvetDial");
  ti->SetActive(true);
  ASSERT_EQ(ShownIcons().size(), 1u);
  ti.reset();
  EXPECT_TRUE(ShownIcons().empty());
}

}  // namespace
}  // namespace vd
