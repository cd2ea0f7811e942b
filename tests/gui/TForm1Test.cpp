// The clock window on real widgets offscreen, with the clock, the message boxes, the
// modal terms window and the notification area at their seams.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include "ClockFixture.h"
#include "GuiFixtures.h"
#include "alarms/AlarmRules.h"
#include "alarms/TfmAlarms.h"
#include "alarms/TfmEditAlarm.h"
#include "clock/StartUp.h"
#include "clock/TForm1.h"
#include "platform/text/FormatDateTime.h"
#include "platform/widgets/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingsStore.h"
#include "settings/TfmAbout.h"
#include "settings/TfmSettings.h"
#include "trayicon/TTaskIcon.h"

namespace vd::test {
namespace {

class ClockTest : public ClockFixture {};

TEST_F(ClockTest, DesignedStateBeforeTheFirstTick) {
  TForm1& f = MakeForm();
  EXPECT_EQ(f.windowTitle(), "VelvetDial");
  EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(f.AlphaBlendValue(), 128);
  EXPECT_DOUBLE_EQ(f.windowOpacity(), 128 / 255.0);
  EXPECT_EQ(f.Color(), clBlack);
  EXPECT_TRUE(f.TransparentColor());
  EXPECT_EQ(f.TransparentColorValue(), clBlack);
  EXPECT_EQ(f.findChild<TLabel*>("Label1"), f.Label1);
  EXPECT_EQ(f.findChild<TLabel*>("lblShadow"), f.lblShadow);
  for (TLabel* label : {f.Label1, f.lblShadow}) {
    EXPECT_EQ(label->Caption(), "wait...");
    EXPECT_EQ(label->Font().Name, "Verdana");
    EXPECT_EQ(label->Font().Size, 16);
    EXPECT_EQ(label->Font().Style, fsBold | fsItalic);
    // A font must really resolve, or the clock paints boxes.
    EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(U'0'));
    EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(U':'));
  }
  EXPECT_EQ(f.Label1->Font().Color, clNavy);
  EXPECT_EQ(f.lblShadow->Font().Color, clSilver);
  EXPECT_EQ(f.lblShadow->pos(), QPoint(2, 2));
  EXPECT_EQ(f.Label1->pos(), QPoint(0, 0));
  EXPECT_EQ(f.size(), QSize(172, 34));
  EXPECT_EQ(f.tmr->interval(), 250);
  EXPECT_FALSE(f.tmr->isActive());
  EXPECT_EQ(f.ti->ToolTip(), "VelvetDial");
  EXPECT_EQ(f.ti->TaskIconID(), 0u);
  EXPECT_FALSE(f.ti->Active());
  EXPECT_TRUE(area.requests.empty());
}

TEST_F(ClockTest, MenuItemsInOrderWithCaptionsAndShortcuts) {
  TForm1& f = MakeForm();
  struct Item {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
  };
  const Item items[] = {
      {"Alarmsandreminders1", "Alarms/reminders", QKeySequence(Qt::Key_F10)},
      {"Hide1", "Hide", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"About1", "About", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"Exit1", "Exit", QKeySequence(Qt::CTRL | Qt::Key_F4)},
      {"N1", "", QKeySequence()},
      {"Setup1", "Properties", QKeySequence(Qt::CTRL | Qt::Key_P)},
  };
  const QList<QAction*> actions = f.pm->actions();
  ASSERT_EQ(actions.size(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(items[i].name);
    EXPECT_EQ(actions[i]->objectName(), items[i].name);
    EXPECT_EQ(actions[i]->text(), items[i].caption);
    EXPECT_EQ(actions[i]->shortcut(), items[i].shortcut);
  }
  EXPECT_TRUE(actions[4]->isSeparator());
}

TEST_F(ClockTest, ShortcutsActWhileTheClockHasTheFocus) {
  TForm1& f = MakeForm();
  f.show();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // Shift+F10 opens the menu, as in the desktop's other programs.
  QTest::keyClick(&f, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(f.pm->isVisible());
  f.pm->hide();
  QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);  // Hide
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Hide1->text(), "&Show");
}

TEST_F(ClockTest, TickFormatsTheTimeAndFitsTheWindowToTheText) {
  TForm1& f = MakeForm();
  f.move(40, 30);
  f.show();
  f.tmrTimer();
  EXPECT_EQ(f.Label1->Caption(), "14:07:09");
  EXPECT_EQ(f.lblShadow->Caption(), "14:07:09");
  EXPECT_EQ(f.width(), f.Label1->width() + 2 + 6);
  EXPECT_EQ(f.height(), f.Label1->height() + 2 + 2);
  EXPECT_EQ(f.pos(), QPoint(40, 30));

  // The size counts the shadow depth even while the shadow is off.
  ShadowDepthValue = 9;
  f.SetShadowVisible(false);
  TimeFormatText = "h:m:s";
  f.tmrTimer();
  EXPECT_EQ(f.Label1->Caption(), "14:7:9");
  EXPECT_EQ(f.width(), f.Label1->width() + 9 + 6);
  EXPECT_EQ(f.height(), f.Label1->height() + 9 + 2);
}

// The pixels a label's text covers, in the label's own coordinates, drawn unclipped.
QRect InkOf(const TLabel& label) {
  constexpr int kRoom = 200;
  QImage image(label.size() + QSize(2 * kRoom, 2 * kRoom), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    label.DrawCaption(painter, QPointF(kRoom, kRoom), Qt::black);
  }
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) ink |= QRect(x - kRoom, y - kRoom, 1, 1);
  return ink;
}

struct InkCase {
  const char* face;
  std::uint8_t style;
  int size;
  const char* format;
};

void PrintTo(const InkCase& c, std::ostream* os) {
  *os << c.face << " " << c.size << " style " << int(c.style) << " \"" << c.format << "\"";
}

class ClockInkTest : public ClockFixture, public ::testing::WithParamInterface<InkCase> {};

// The window is the label's size plus the shadow's depth and a margin: that holds the text
// and its shadow only when each label is as large as what its glyphs cover, not merely the
// font's line. Glyphs outside the line: serif descenders at a small size, stacked accents.
TEST_P(ClockInkTest, TheTextAndItsShadowLieWhollyInsideTheWindow) {
  const InkCase& c = GetParam();
  TForm1& f = MakeForm();
  TFont font = f.Label1->Font();
  font.Name = c.face;
  font.Size = c.size;
  font.Style = c.style;
  f.Label1->SetFont(font);
  font.Color = clSilver;
  f.lblShadow->SetFont(font);
  ASSERT_TRUE(QFontInfo(f.Label1->font()).family().startsWith(c.face))
      << QFontInfo(f.Label1->font()).family().toStdString();
  ShadowDepthValue = 5;
  f.PlaceShadow();
  TimeFormatText = c.format;
  f.show();
  f.tmrTimer();
  for (TLabel* label : {f.Label1, f.lblShadow}) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QRect ink = InkOf(*label);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(label->rect().contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
        << " in a label of " << label->width() << "x" << label->height();
    EXPECT_TRUE(f.rect().contains(label->geometry()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ClockInkTest,
    ::testing::Values(InkCase{"DejaVu Sans", fsBold | fsItalic, 16, "hh:mm:ss"},
                      InkCase{"P052", 0, 5, "'gjpqy' hh:mm"},
                      InkCase{"DejaVu Serif", fsBold | fsItalic, 36,
                              "'\xE1\xBA\xAA \xE1\xBB\x86' hh:mm"},
                      InkCase{"Nimbus Roman", 0, 60, "'Th\xE1\xBB\xA9 N\xC4\x83m' hh:mm"}));

TEST_F(ClockTest, AutomaticSaveEveryTwoMinutesFollowsTheWallClock) {
  TForm1& f = MakeForm();
  EXPECT_DOUBLE_EQ(f.NextSave, kMarch5 + 2.0 / 1440);
  TRegistry probe;
  auto savedLeft = [&] {
    probe.CloseKey();
    probe.OpenKey(SettingsKey, false);
    return probe.ReadInteger("WinLeft") == 33;
  };
  f.move(33, 0);
  f.tmrTimer();
  EXPECT_FALSE(savedLeft());

  // Asleep past NextSave: one save just after the first tick, the next two minutes later.
  clock.Value = kMarch5 + 1.0;
  f.tmrTimer();
  ProcessEvents();
  EXPECT_TRUE(savedLeft());
  EXPECT_DOUBLE_EQ(f.NextSave, clock.Value + 2.0 / 1440);

  // The clock set back an hour: no save until it reaches NextSave again.
  const TDateTime next = f.NextSave;
  clock.Value -= 1.0 / 24;
  f.tmrTimer();
  EXPECT_DOUBLE_EQ(f.NextSave, next);
}

// The timer's phase: each tick arms the next for just after the wall clock's next quarter
// second, wherever the wall clock stands (here: held at a millisecond of 14:07:09).
struct PhaseCase {
  const char* name;
  int msec;  // where the wall clock stands in its second when a tick runs
  int wait;  // how long the timer is armed for next
};

class TickPhaseTest : public ClockFixture, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(TickPhaseTest, NextTickIsArmedForTheNextQuarterSecond) {
  const PhaseCase c = GetParam();
  TForm1& f = MakeForm();
  EXPECT_EQ(f.tmr->timerType(), Qt::PreciseTimer);
  clock.Value = kMarch5 + c.msec / MSecsPerDay;
  f.tmr->start();
  EXPECT_EQ(f.tmr->interval(), 250) << "the first tick comes 250 ms after the start";
  QSignalSpy ticks(f.tmr, &QTimer::timeout);
  ASSERT_TRUE(ticks.wait(2000));
  EXPECT_TRUE(f.tmr->isActive());
  EXPECT_EQ(f.tmr->interval(), c.wait);
  f.tmr->stop();
}

INSTANTIATE_TEST_SUITE_P(WallClock, TickPhaseTest,
                         ::testing::Values(PhaseCase{"on the second", 0, 250},
                                           PhaseCase{"a millisecond late", 1, 249},
                                           PhaseCase{"a tenth into the quarter", 100, 150},
                                           PhaseCase{"just before a quarter", 249, 1},
                                           PhaseCase{"on a quarter", 250, 250},
                                           PhaseCase{"in the third quarter", 600, 150},
                                           PhaseCase{"on the last quarter", 750, 250},
                                           PhaseCase{"just before the next second", 999, 1}),
                         [](const auto& info) { return CaseName(info.param.name); });

// The wall clock stepped back and forward by hours, and a resume from a day's sleep, under the
// running timer: it keeps ticking in phase, the text is right at the next tick, the save
// keeps its two-minute rhythm (set back, none until the clock reaches NextSave again; set
// forward or woken past it, one), and an alarm passed over by the step fires then.
TEST_F(ClockTest, WallClockStepsLeaveTheTickInPhaseAndSaveOnce) {
  TForm1& f = MakeForm();
  TfmAlarms alarms;
  fmAlarms = &alarms;
  Talarm* alarm = NewAlarm(alarms.FAlarms.get());
  alarm->FReminder = "passed over by the step forward";
  alarm->FWhen = kMarch5 + 1.0 / 24;
  f.show();
  QSignalSpy ticks(f.tmr, &QTimer::timeout);
  const TDateTime msec = 1 / MSecsPerDay;
  auto tickAt = [&](TDateTime now) {
    clock.Value = now;
    ticks.clear();
    // The first tick comes a quarter second after the start, the others at most one after.
    const bool ticked = ticks.wait(1000);
    ProcessEvents();  // the save runs just after its tick
    return ticked;
  };
  f.tmr->start();

  ASSERT_TRUE(tickAt(kMarch5 + 600 * msec));
  EXPECT_EQ(f.Label1->Caption(), "14:07:09");
  EXPECT_EQ(f.tmr->interval(), 150);
  const TDateTime firstSave = f.NextSave;

  // Set back three hours: the text follows, the timer waits no longer than a tick, and no save
  // comes until the clock is back at NextSave.
  ASSERT_TRUE(tickAt(kMarch5 - 3.0 / 24 + 130 * msec));
  EXPECT_EQ(f.Label1->Caption(), "11:07:09");
  EXPECT_EQ(f.tmr->interval(), 120);
  EXPECT_DOUBLE_EQ(f.NextSave, firstSave);
  EXPECT_FALSE(alarm->FFiring);

  // Set forward five hours, past NextSave and the alarm: one save, and the alarm fires.
  const TDateTime forward = kMarch5 + 2.0 / 24 + 10 * msec;
  ASSERT_TRUE(tickAt(forward));
  EXPECT_EQ(f.Label1->Caption(), "16:07:09");
  EXPECT_EQ(f.tmr->interval(), 240);
  EXPECT_DOUBLE_EQ(f.NextSave, forward + 2.0 / 1440);
  EXPECT_TRUE(alarm->FFiring);
  ASSERT_TRUE(tickAt(forward + 250 * msec));
  EXPECT_DOUBLE_EQ(f.NextSave, forward + 2.0 / 1440) << "no second save";

  // Woken after a day's sleep: the timer fires late, at no particular phase; the tick shows
  // the time, saves once and takes the phase up again.
  const TDateTime woken = forward + 1.0 + 77 * msec;
  ASSERT_TRUE(tickAt(woken));
  EXPECT_EQ(f.Label1->Caption(), "16:07:09");
  EXPECT_EQ(f.tmr->interval(), 163);
  EXPECT_DOUBLE_EQ(f.NextSave, woken + 2.0 / 1440);
  ASSERT_TRUE(tickAt(woken + 163 * msec));
  EXPECT_EQ(f.tmr->interval(), 250);
  EXPECT_DOUBLE_EQ(f.NextSave, woken + 2.0 / 1440) << "missed saves are not repeated";

  f.tmr->stop();
  StopFiring(alarm, true);
  fmAlarms = nullptr;
}

// A failed automatic save shows its message, which waits for the user in a nested event
// loop. The clock's own timer goes on meanwhile: the digits follow the time, an alarm that
// falls due rings, and no second save (and message) starts.
TEST_F(ClockTest, TicksDuringAFailedSavesMessageKeepTheClockAndAlarmsButSaveOnce) {
  TForm1& f = MakeForm();
  TfmAlarms alarms;
  fmAlarms = &alarms;
  f.show();
  clock.Value = kMarch5 + 1.0;  // the first tick will save
  SettingsStore = std::make_unique<TRegistry>("/proc/no-such-dir/registry.db");
  Talarm* alarm = NewAlarm(alarms.FAlarms.get());
  alarm->FReminder = "due while the message is open";
  std::string captionInBox;
  bool firingInBox = false;
  SetMessageBoxHook([&](const TMessageBoxRequest& r) {
    messages.Boxes.push_back(r);
    // A minute later, with the box still open, the alarm is due.
    clock.Value += 1.0 / 1440 + 5.0 / 86400;
    alarm->FWhen = clock.Value;
    // The box's own loop, for a few ticks of the real timer.
    if (QTest::qWaitFor([&] { return alarm->FFiring; }, 2000)) QTest::qWait(300);
    captionInBox = f.Label1->Caption();
    firingInBox = alarm->FFiring;
    return IDOK;
  });
  f.tmr->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !captionInBox.empty(); }, 5000));
  SetMessageBoxHook({});
  f.tmr->stop();
  EXPECT_EQ(messages.Headlines(), std::vector<std::string>{"Error writing config to the registry"});
  EXPECT_EQ(captionInBox, FormatDateTime("hh:mm:ss", clock.Value));
  EXPECT_TRUE(firingInBox);
  // A failed save still moves NextSave on.
  EXPECT_DOUBLE_EQ(f.NextSave, clock.Value + 2.0 / 1440);
  StopFiring(alarm, true);
  fmAlarms = nullptr;
}

struct WheelCase {
  int before;
  int steps;  // positive up, negative down
  int after;
};

class WheelTest : public ClockTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, SizeStaysWithinLimitsAndTheShadowFollows) {
  const WheelCase c = GetParam();
  TForm1& f = MakeForm();
  TFont font = f.Label1->Font();
  font.Size = c.before;
  f.Label1->SetFont(font);
  TFont shadow = f.lblShadow->Font();
  shadow.Size = 7;  // the shadow takes Label1's size after every step, changed or not
  f.lblShadow->SetFont(shadow);
  QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, c.steps * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&f, &event);
  EXPECT_EQ(f.Label1->Font().Size, c.after);
  EXPECT_EQ(f.lblShadow->Font().Size, c.after);
  EXPECT_EQ(f.lblShadow->Font().Color, clSilver);
  EXPECT_FALSE(event.isAccepted());
}

INSTANTIATE_TEST_SUITE_P(Limits, WheelTest,
                         ::testing::Values(WheelCase{199, 1, 200}, WheelCase{200, 1, 200},
                                           WheelCase{250, 1, 250}, WheelCase{250, -1, 249},
                                           WheelCase{4, -1, 3}, WheelCase{3, -1, 3},
                                           WheelCase{2, -1, 2}, WheelCase{16, 3, 19},
                                           WheelCase{16, -2, 14}));

TEST_F(ClockTest, TouchpadDeltasAddUpToOneStep) {
  TForm1& f = MakeForm();
  for (int i = 0; i < 4; ++i) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 30), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &event);
  }
  EXPECT_EQ(f.Label1->Font().Size, 17);
}

TEST_F(ClockTest, LeftDragMovesTheWindowAndAnyReleaseEndsIt) {
  TForm1& f = MakeForm();
  f.tmrTimer();
  f.show();
  f.move(100, 100);
  QTest::mousePress(f.Label1, Qt::RightButton, {}, QPoint(10, 8));
  EXPECT_FALSE(f.DragActive);
  QTest::mouseRelease(f.Label1, Qt::RightButton, {}, QPoint(10, 8));
  f.pm->hide();

  QTest::mousePress(f.Label1, Qt::LeftButton, {}, QPoint(10, 8));
  EXPECT_TRUE(f.DragActive);
  EXPECT_EQ(f.DragX, 10);
  EXPECT_EQ(f.DragY, 8);
  QMouseEvent move(QEvent::MouseMove, QPointF(25, 3), f.Label1->mapToGlobal(QPointF(25, 3)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.Label1, &move);
  EXPECT_EQ(f.pos(), QPoint(115, 95));
  // The shadow label drags the window too.
  QMouseEvent move2(QEvent::MouseMove, QPointF(12, 10), QPointF(), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(f.lblShadow, &move2);
  EXPECT_EQ(f.pos(), QPoint(117, 97));
  QTest::mouseRelease(f.Label1, Qt::MiddleButton, {}, QPoint(1, 1));
  EXPECT_FALSE(f.DragActive);
  f.Label1MouseMove({}, 50, 50);
  EXPECT_EQ(f.pos(), QPoint(117, 97));
  // The left button is still held as far as the event system knows: let it go.
  QTest::mouseRelease(f.Label1, Qt::LeftButton, {}, QPoint(1, 1));
}

TEST_F(ClockTest, RightButtonOpensTheMenuWhereItIsReleasedNotWhereItIsPressed) {
  TForm1& f = MakeForm();
  f.tmrTimer();
  f.move(100, 100);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QWindow* window = f.windowHandle();
  const QPoint press = f.Label1->mapTo(&f, QPoint(10, 8));

  // X11 asks for the context menu at the press; the labels pass that request to the window.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 8),
                            f.Label1->mapToGlobal(QPoint(10, 8)));
  QApplication::sendEvent(f.Label1, &request);
  EXPECT_FALSE(f.pm->isVisible());

  // The platform's own path: a right press through the window system (which sends that
  // request on its own), a drag, and the release further on.
  QTest::mousePress(window, Qt::RightButton, {}, press);
  EXPECT_FALSE(f.pm->isVisible());
  QTest::mouseMove(window, press + QPoint(6, 3));
  EXPECT_FALSE(f.pm->isVisible());
  QTest::mouseRelease(window, Qt::RightButton, {}, press + QPoint(6, 3));
  ASSERT_TRUE(f.pm->isVisible());
  EXPECT_EQ(f.pm->pos(), f.mapToGlobal(press + QPoint(6, 3)));
  EXPECT_FALSE(f.DragActive);
  f.pm->hide();

  // The Menu key still opens it.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(3, 3), f.mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(&f, &key);
  EXPECT_TRUE(f.pm->isVisible());
  f.pm->hide();

  // The window's own pixels beside the labels (seen with the background on) act the same.
  const QPoint margin(f.width() - 2, f.height() - 2);
  ASSERT_EQ(f.childAt(margin), nullptr);
  QTest::mousePress(window, Qt::RightButton, {}, margin);
  EXPECT_FALSE(f.pm->isVisible());
  QTest::mouseRelease(window, Qt::RightButton, {}, margin);
  EXPECT_TRUE(f.pm->isVisible());
  f.pm->hide();
}

TEST_F(ClockTest, HideToTheTrayAndBack) {
  TForm1& f = MakeForm();
  f.show();
  f.Hide1->trigger();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "&Show");
  ASSERT_EQ(area.requests.size(), 1u);
  EXPECT_EQ(area.requests[0].message, NIM_ADD);

  // "Show" while hidden acts as a double click on the icon.
  f.Hide1->trigger();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "&Hide");
  ASSERT_EQ(area.requests.size(), 2u);
  EXPECT_EQ(area.requests[1].message, NIM_DELETE);

  f.Hide1Click();
  f.tiDblClick(f.ti);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Hide1->text(), "&Hide");
}

// Another start of the program asks for the clock: hidden in the notification area, it comes
// out as from a double click on the icon; with the terms pending it stays unshown.
TEST_F(ClockTest, AnotherStartBringsTheClockToTheFront) {
  TForm1& f = MakeForm();
  f.show();
  f.Hide1Click();
  ASSERT_TRUE(f.ti->Active());
  f.BringToFront();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "&Hide");
  f.BringToFront();
  EXPECT_TRUE(f.isVisible());

  f.Hide1Click();
  TermsNotAccepted = true;
  f.BringToFront();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.ti->Active());
  TermsNotAccepted = false;
}

// The notification area goes away while the clock is hidden in it: the clock shows itself,
// is still saved as hidden, and goes back into the next area that comes.
TEST_F(ClockTest, AHiddenClockWhoseNotificationAreaGoesAwayShowsItselfUntilOneComes) {
  TForm1& f = MakeForm();
  f.show();
  f.Hide1Click();
  ASSERT_FALSE(f.isVisible());
  ASSERT_TRUE(f.ti->Active());

  static_cast<TNotifyIconWindow*>(f.ti)->AreaLost();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "&Hide");
  f.SaveSettings();
  {
    TRegistry probe;
    ASSERT_TRUE(probe.OpenKey(SettingsKey, false));
    EXPECT_TRUE(probe.ReadBool("Hidden"));
  }

  static_cast<TNotifyIconWindow*>(f.ti)->AreaAvailable();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "&Show");
}

TEST_F(ClockTest, WithoutANotificationAreaHidingKeepsTheClockVisible) {
  TForm1& f = MakeForm();
  f.show();
  area.refused = {NIM_ADD};
  f.Hide1Click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.ti->Active());
  EXPECT_EQ(f.Hide1->text(), "Hide");
}

TEST_F(ClockTest, TrayClicksOpenTheMenuAtThePointer) {
  TForm1& f = MakeForm();
  f.show();
  QSignalSpy shown(f.pm, &QMenu::aboutToShow);
  f.tiRightClick(f.ti, Qt::RightButton, Qt::NoModifier, 300, 200);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(f.pm->isVisible());
  EXPECT_EQ(f.pm->pos(), QPoint(300, 200));
  f.pm->hide();
  QCursor::setPos(410, 220);
  f.tiClick(f.ti);
  EXPECT_EQ(shown.count(), 2);
  EXPECT_EQ(f.pm->pos(), QCursor::pos());
  f.pm->hide();
}

TEST_F(ClockTest, ColorKeyCutsOutExactlyTheKeyColour) {
  TForm1& f = MakeForm();
  f.tmrTimer();
  ProcessEvents();
  const QRegion mask = f.mask();
  ASSERT_FALSE(mask.isEmpty());
  // The text is kept, the black background between and around it is not.
  EXPECT_FALSE(mask.contains(QPoint(f.width() - 1, f.height() - 1)));
  int kept = 0;
  for (const QRect& r : mask) kept += r.width() * r.height();
  EXPECT_GT(kept, 20);
  EXPECT_LT(kept, f.width() * f.height() / 2);

  // A text colour change alone (as a colour dialog makes it) reaches the key: text in the
  // key colour is cut out too, leaving the single pixel an all-key window keeps.
  f.SetShadowVisible(false);
  ProcessEvents();
  EXPECT_GT(f.mask().rectCount(), 1);
  TFont black = f.Label1->Font();
  black.Color = clBlack;
  f.Label1->SetFont(black);
  ProcessEvents();
  EXPECT_EQ(f.mask(), QRegion(0, 0, 1, 1));
  black.Color = clNavy;
  f.Label1->SetFont(black);
  f.SetShadowVisible(true);
  ProcessEvents();

  // With the background shown, nothing is cut out.
  f.SetTransparentColor(false);
  ProcessEvents();
  EXPECT_TRUE(f.mask().isEmpty());
  // A red background keyed out: red pixels go, black text pixels stay.
  f.SetColor(clRed);
  f.SetTransparentColorValue(clRed);
  f.SetTransparentColor(true);
  ProcessEvents();
  EXPECT_FALSE(f.mask().contains(QPoint(f.width() - 1, f.height() - 1)));
}

TEST_F(ClockTest, DoubleClickAndMenuOpenTheirWindows) {
  TApplication app;
  Application = &app;
  CreateForms(app);
  ASSERT_NE(fmAlarms, nullptr);
  Form1->show();
  // The label's own double-click event (QTest's would leave a button held for later tests).
  QMouseEvent dblClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form1->Label1, &dblClick);
  EXPECT_TRUE(Form1 && fmSettings && fmSettings->isVisible());
  fmSettings->hide();
  Form1->Setup1->trigger();
  EXPECT_TRUE(fmSettings->isVisible());
  Form1->Alarmsandreminders1->trigger();
  EXPECT_TRUE(fmAlarms->isVisible());
  EXPECT_EQ(fmAlarms->windowTitle(), "Alarms and reminders");
  app.DestroyForms();
  Application = nullptr;
}

// ---- start-up and shutdown ------------------------------------------------------------------

struct SystemCase {
  int platform;
  int major;
  bool runs;
};

class SystemCheckTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemCheckTest, RefusesOldSystemsWithTheMessageAndCreatesNothing) {
  const SystemCase c = GetParam();
  TempConfigHome home;
  MessageRecorder messages;
  const bool runs = CheckSystem({c.platform, c.major});
  EXPECT_EQ(runs, c.runs);
  if (c.runs) {
    EXPECT_TRUE(messages.Boxes.empty());
  } else {
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].Text, "Sorry, this program needs Windows 2000, XP or later");
    EXPECT_EQ(messages.Boxes[0].Caption, "ERROR");
    EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONERROR);
    // Refused before anything touched the store.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/VelvetDial"));
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemCheckTest,
                         ::testing::Values(SystemCase{1, 4, false}, SystemCase{1, 9, false},
                                           SystemCase{2, 4, false}, SystemCase{2, 5, true},
                                           SystemCase{2, 10, true}));

TEST(StartUp, RefusedSystemRunsNothing) {
  TempConfigHome home;
  MessageRecorder messages;
  TApplication app;
  EXPECT_EQ(RunVelvetDial(app, {2, 4}), 0);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(app.MainForm(), nullptr);
  EXPECT_EQ(messages.Boxes.size(), 1u);
}

// Counts the times a window is really shown.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++Shows;
    return false;
  }
  int Shows = 0;
};

class StartUpTest : public ClockTest {
 protected:
  void SetUp() override {
    ClockTest::SetUp();
    app = std::make_unique<TApplication>();
    Application = app.get();
  }
  void TearDown() override {
    app->DestroyForms();
    Application = nullptr;
    app.reset();
    ClockTest::TearDown();
  }
  std::unique_ptr<TApplication> app;
};

TEST_F(StartUpTest, FourWindowsInOrderAndTheClockIsTheMainWindow) {
  CreateForms(*app);
  ASSERT_TRUE(Form1 && fmSettings && fmAlarms && fmEditAlarm);
  EXPECT_EQ(app->MainForm(), Form1);
  EXPECT_EQ(fmSettings->windowTitle(), "Clock Settings");
  EXPECT_EQ(fmEditAlarm->windowTitle(), "Alarm / reminder details");
  EXPECT_TRUE(fmAlarms->FAlarms->FLoadDone);
  EXPECT_NE(SettingsStore, nullptr);
}

TEST_F(StartUpTest, TheOtherWindowsBuildTheirControlsAtTheirFirstShowing) {
  CreateForms(*app);
  // What the clock does not show costs it nothing until then...
  EXPECT_EQ(fmSettings->Button1, nullptr);
  EXPECT_EQ(fmAlarms->lv, nullptr);
  EXPECT_EQ(fmEditAlarm->cbRepeat, nullptr);
  EXPECT_TRUE(fmSettings->findChildren<QWidget*>().isEmpty());
  // ...and the labels of the repeat kinds are there without the editor's controls.
  EXPECT_EQ(fmEditAlarm->RepeatLabel(6), "Daily");
  EXPECT_EQ(fmEditAlarm->RepeatLabel(10), "");

  Form1->show();
  fmSettings->Show();
  ProcessEvents();
  ASSERT_NE(fmSettings->Button1, nullptr);
  EXPECT_TRUE(fmSettings->Button1->isVisible());
  EXPECT_EQ(fmSettings->TrackBar2->value(), Form1->Label1->Font().Size) << "filled as shown";
  NewAlarm(fmAlarms->FAlarms.get())->FAlarmName = "one";
  fmAlarms->Show();
  ProcessEvents();
  ASSERT_NE(fmAlarms->lv, nullptr);
  EXPECT_TRUE(fmAlarms->lv->isVisible());
  ASSERT_EQ(fmAlarms->lv->topLevelItemCount(), 1);
  EXPECT_EQ(fmAlarms->lv->topLevelItem(0)->text(0), "one");
  // The list took its labels from the table, not from controls it would have had to build.
  EXPECT_EQ(fmEditAlarm->cbRepeat, nullptr);
  fmEditAlarm->EnsureControls();
  ASSERT_NE(fmEditAlarm->cbRepeat, nullptr);
  ASSERT_EQ(fmEditAlarm->cbRepeat->count(), 10);
  for (int kind = 0; kind < 10; ++kind)
    EXPECT_EQ(fmEditAlarm->RepeatLabel(kind), fmEditAlarm->cbRepeat->itemText(kind));
}

TEST_F(StartUpTest, FirstShowingStartsTheTimerOnce) {
  CreateForms(*app);
  Form1->show();
  ProcessEvents();
  EXPECT_TRUE(Form1->tmr->isActive());
  Form1->tmr->stop();
  Form1->hide();
  Form1->show();
  ProcessEvents();
  EXPECT_FALSE(Form1->tmr->isActive());  // later showings run nothing
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(StartUpTest, LowColourDepthShowsTheMessageSavesAndEnds) {
  CreateForms(*app);
  Form1->ColorDepth = [] { return 8; };
  ShowCounter shown(Form1);
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(shown.Shows, 0);
  ASSERT_EQ(messages.Boxes.size(), 1u);
  EXPECT_EQ(messages.Boxes[0].Text,
            "A high color or true color mode is required to run this program.\r\n"
            "Please use your display control panel to change your color settings.");
  EXPECT_EQ(messages.Boxes[0].Caption, "ERROR");
  EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONERROR);
  EXPECT_FALSE(Form1->tmr->isActive());
  EXPECT_TRUE(app->Terminated());
  TRegistry probe;
  ASSERT_TRUE(probe.OpenKey(SettingsKey, false));
  EXPECT_TRUE(probe.ValueExists("Alpha"));
  // Saved as it was being shown, not as the window that was never mapped: a later start on
  // a better display shows the clock instead of going straight to the notification area.
  EXPECT_FALSE(probe.ReadBool("Hidden"));
}

TEST_F(StartUpTest, SixteenBitsIsEnough) {
  CreateForms(*app);
  Form1->ColorDepth = [] { return 16; };
  Form1->show();
  ProcessEvents();
  EXPECT_TRUE(Form1->tmr->isActive());
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(StartUpTest, ExitRightAfterStartSavesAndEnds) {
  CreateForms(*app);
  Form1->show();
  ProcessEvents();
  Form1->Exit1->trigger();
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(Form1->isVisible());
  TRegistry probe;
  ASSERT_TRUE(probe.OpenKey(SettingsKey, false));
  EXPECT_EQ(probe.ReadString("TimeFormat"), "hh:mm:ss");
  EXPECT_TRUE(probe.ValueExists("Alarms"));
}

TEST_F(StartUpTest, FirstRunRefusedEndsWithoutSavingAndKeepsTheAutostartEntry) {
  TRegistry().DeleteKey(SettingsKey);
  ModalAnswer refuse([](QDialog& d) {
    static_cast<TfmAbout&>(d).bDisagree->click();
    return int(QDialog::Rejected);
  });
  CreateForms(*app);
  EXPECT_EQ(refuse.Runs, 1);
  EXPECT_TRUE(TermsNotAccepted);
  // Closing during creation only hid the clock: the program goes on to its first showing.
  EXPECT_FALSE(app->Terminated());
  ShowCounter shown(Form1);
  EXPECT_EQ(app->Run(), 0);  // the first showing closes the clock instead
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(shown.Shows, 0);
  EXPECT_FALSE(Form1->tmr->isActive());
  TRegistry probe;
  EXPECT_FALSE(probe.KeyExists(SettingsKey));
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/autostart/VelvetDial.desktop"));
}

TEST_F(StartUpTest, FirstRunAcceptedStartsWithDefaultsAndNoKeyUntilTheFirstSave) {
  TRegistry().DeleteKey(SettingsKey);
  ModalAnswer agree([](QDialog& d) {
    static_cast<TfmAbout&>(d).bAgree->click();
    return int(QDialog::Accepted);
  });
  CreateForms(*app);
  EXPECT_EQ(agree.Runs, 1);
  EXPECT_FALSE(TermsNotAccepted);
  EXPECT_EQ(Form1->pos(), QPoint(0, 0));
  EXPECT_FALSE(TRegistry().KeyExists(SettingsKey));
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/autostart/VelvetDial.desktop"));
  Form1->show();
  ProcessEvents();
  EXPECT_TRUE(Form1->tmr->isActive());
  Form1->Close();
  EXPECT_TRUE(TRegistry().KeyExists(SettingsKey));
}

TEST_F(StartUpTest, TermsWindowClosedByItsCloseBoxCountsAsRefusedWithoutDeletingTheKey) {
  TRegistry().DeleteKey(SettingsKey);
  ModalAnswer closeBox([](QDialog& d) {
    d.reject();
    return int(QDialog::Rejected);
  });
  CreateForms(*app);
  EXPECT_TRUE(TermsNotAccepted);
  EXPECT_TRUE(Form1->isHidden());
  app->Run();
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(TRegistry().KeyExists(SettingsKey));
}

// Started hidden, as at logon, the clock shows only its icon but ticks all the same: its
// alarms ring and it saves. Only its text waits until it is shown.
TEST_F(StartUpTest, HiddenStartShowsOnlyTheIconAndKeepsTicking) {
  {
    TRegistry store;
    store.OpenKey(SettingsKey, true);
    TForm1 seed(&area);
    seed.SaveSettings();
    store.CloseKey();
    store.OpenKey(SettingsKey, false);
    store.WriteBool("Hidden", true);
  }
  area.requests.clear();
  app->Adopt(new TForm1(&area));
  EXPECT_FALSE(app->ShowMainForm);
  EXPECT_TRUE(Form1->ti->Active());
  EXPECT_EQ(Form1->Hide1->text(), "&Show");
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(Form1->tmr->isActive());
  TfmAlarms alarms;
  fmAlarms = &alarms;
  Talarm* alarm = NewAlarm(alarms.FAlarms.get());
  alarm->FReminder = "rings while the clock is hidden";
  clock.Value = kMarch5 + 1.0;  // the alarm is due, and so is the save
  Form1->tmrTimer();
  ProcessEvents();
  EXPECT_TRUE(alarm->FFiring);
  EXPECT_DOUBLE_EQ(Form1->NextSave, clock.Value + 2.0 / 1440) << "saved while hidden";
  EXPECT_TRUE(TRegistry().ValueExists("Alarms") || [] {
    TRegistry probe;
    return probe.OpenKey(SettingsKey, false) && probe.ValueExists("Alarms");
  }());
  EXPECT_EQ(Form1->Label1->Caption(), "wait...") << "a hidden clock leaves its text";
  // Shown from the tray: the first showing runs now, and the text is up to date at once.
  Form1->tiDblClick(Form1->ti);
  ProcessEvents();
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_TRUE(Form1->tmr->isActive());
  EXPECT_FALSE(Form1->ti->Active());
  EXPECT_EQ(Form1->Label1->Caption(), FormatDateTime("hh:mm:ss", clock.Value));
  StopFiring(alarm, true);
  fmAlarms = nullptr;
}

TEST_F(StartUpTest, HiddenStartWithoutANotificationAreaShowsTheClock) {
  {
    TRegistry store;
    TForm1 seed(&area);
    seed.SaveSettings();
    store.OpenKey(SettingsKey, false);
    store.WriteBool("Hidden", true);
  }
  area.refused = {NIM_ADD};
  app->Adopt(new TForm1(&area));
  EXPECT_TRUE(app->ShowMainForm);
  EXPECT_FALSE(Form1->ti->Active());
  EXPECT_EQ(Form1->Hide1->text(), "Hide");
  Form1->show();
  ProcessEvents();
  EXPECT_TRUE(Form1->isVisible());
  // Saved meanwhile, the clock keeps its wish to start hidden.
  Form1->SaveSettings();
  {
    TRegistry probe;
    probe.OpenKey(SettingsKey, false);
    EXPECT_TRUE(probe.ReadBool("Hidden"));
  }

  // The notification area starts later: the clock goes there, as it was stored.
  area.refused.clear();
  static_cast<TNotifyIconWindow*>(Form1->ti)->AreaAvailable();
  ProcessEvents();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(Form1->ti->Active());
  EXPECT_EQ(Form1->Hide1->text(), "&Show");
}

}  // namespace
}  // namespace vd::test
