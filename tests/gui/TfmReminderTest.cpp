/*
 * Tests the reminder window together with the alarm pass that opens it. Each test adds alarms to a
 * Talarms list, runs CheckAlarms under a clock the fixture controls through its now field, and
 * then inspects the window CheckAlarms hung on FReminderForm, that window's memo and player, and
 * the alarm's FFiring, FArmed and FWhen. The fixture counts beeps through the message-beep hook
 * and list changes through OnAlarmsChanged. Controls are found by object name (bClose, bSnooze,
 * m1, mp), so renaming them in the window breaks these tests. A window that ends itself is only
 * freed at a deferred delete, so tests call FlushDeletes before checking that a QPointer went
 * null.
 */
#include "alarms/TfmReminder.h"

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "alarms/AlarmRules.h"
#include "alarms/FireAlarm.h"
#include "alarms/RepeatKind.h"
#include "alarms/Talarms.h"
#include "platform/sound/MessageBeep.h"
#include "platform/sound/TMediaPlayer.h"
#include "platform/text/DateTime.h"
#include "tests/gui/AccessibleNames.h"
#include "tests/gui/TestSounds.h"

namespace vd {
namespace {

// One minute as a fraction of a day, since a TDateTime counts days and MinsPerDay splits one day
// into minutes.
constexpr double kMinute = 1.0 / MinsPerDay;
// Used as the tolerance of EXPECT_NEAR, because a time built by adding fractions of a day to a
// date rarely comes out exactly equal to one encoded directly.
constexpr double kSame = 1e-9;  // well below a millisecond, in days

// FRepeat holds the repeat kind as a byte, so every assignment and comparison with a RepeatKind
// goes through this cast.
std::uint8_t Kind(RepeatKind kind) {
  return static_cast<std::uint8_t>(kind);
}

// The scheduler and its reminder windows on a fixed clock, with real windows offscreen,
// real sounds through GStreamer's fakesink and a counting bell.
class TfmReminderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Most tests set their alarm at 07:15, one minute before this time, so it is already due on
    // the first pass.
    now = EncodeDate(2024, 3, 5) + EncodeTime(7, 16, 0, 0);
    // The lambda reads the now member on every call, so a test moves time just by assigning to now
    // before the next CheckAlarms.
    SetClock([this] { return now; });
    // Every beep must be of type 0; counting them lets a test tell a beep from a played sound.
    SetMessageBeepHook([this](unsigned type) {
      EXPECT_EQ(type, 0u);
      ++beeps;
    });
    // While FLoadDone is false CheckAlarms fires nothing (see WhatDoesNotFire), so the fixture
    // starts with loading finished.
    alarms.FLoadDone = true;
    // A dismissal of a firing alarm reports one change; tests use this count to show that a second
    // close or a late player report changed nothing.
    alarms.OnAlarmsChanged = [this] { ++changes; };
  }

  void TearDown() override {
    // A reminder outliving its alarm would point at freed memory; none may be left over.
    for (TfmReminder* window : Reminders()) delete window;
    // Windows that closed themselves wait for a deferred delete; this runs those deletes now,
    // while the alarms member they point into still exists.
    FlushDeletes();
    // Both hooks capture this fixture, so they are cleared before it is destroyed.
    SetMessageBeepHook({});
    SetClock({});
  }

  // Creates the alarm inside the list. An empty reminder means no text and an empty sound means no
  // sound; the alarm's default armed state is left as it is, and only WhatDoesNotFire clears it.
  Talarm* Add(const std::string& reminder, const std::string& sound, RepeatKind kind,
              TDateTime when) {
    Talarm* alarm = NewAlarm(&alarms);
    alarm->FReminder = reminder;
    alarm->FSound = sound;
    alarm->FRepeat = Kind(kind);
    alarm->FWhen = when;
    return alarm;
  }
  // Same day as now, so At(7, 15) is one minute in the past and At(7, 17) one minute ahead.
  TDateTime At(int hour, int minute) const {
    return EncodeDate(2024, 3, 5) + EncodeTime(hour, minute, 0, 0);
  }

  // Writes a real WAV file of the given length: 0.3 s ends inside the tests' waits, while 3 s
  // outlasts them.
  std::string Tone(const char* name, double seconds) {
    const std::string path = dir.filePath(name).toStdString();
    test::WriteToneWav(path, seconds);
    return path;
  }
  // A path inside the temporary directory that nothing writes, so opening it fails.
  std::string Missing() const { return dir.filePath("gone.wav").toStdString(); }

  // dynamic_cast yields null when the alarm has no reminder form.
  static TfmReminder* WindowOf(const Talarm* alarm) {
    return dynamic_cast<TfmReminder*>(alarm->FReminderForm);
  }
  static QPushButton* Button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(name);
  }
  static QPlainTextEdit* Memo(QWidget* window) { return window->findChild<QPlainTextEdit*>("m1"); }
  static TMediaPlayer* Player(QWidget* window) { return window->findChild<TMediaPlayer*>("mp"); }
  static void Click(QWidget* window, const char* name) {
    QTest::mouseClick(Button(window, name), Qt::LeftButton);
  }
  // Finds every top-level reminder, hidden sound-only ones included, and also closed ones whose
  // deferred delete has not run yet; callers flush deletes before they count.
  static std::vector<TfmReminder*> Reminders() {
    std::vector<TfmReminder*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* reminder = qobject_cast<TfmReminder*>(widget)) found.push_back(reminder);
    return found;
  }
  // Delivers only DeferredDelete events, so other posted events, such as a player's report, stay
  // queued.
  static void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir;
  TDateTime now = 0;
  int beeps = 0;
  int changes = 0;
  Talarms alarms;
};

TEST_F(TfmReminderTest, TheWindowAsDesigned) {
  Talarm* alarm = Add("Call home", "", RepeatKind::NoRepeat, At(7, 15));
  CheckAlarms(&alarms);
  TfmReminder* window = WindowOf(alarm);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "fmReminder");
  EXPECT_EQ(window->windowTitle(), "Velvetdial Alarm / Reminder");
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_TRUE(window->isVisible());
  // With a window manager the frame comes a moment after the show, and the window is centred
  // again then; offscreen there is no frame, and the window is centred at once.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Manhattan distance between the window's centre and the centre of the screen's available area;
  // a bound of 1 allows for rounding when a size is odd.
  const auto offCentre = [&](const QRect& r) {
    return (r.center() - window->screen()->availableGeometry().center()).manhattanLength();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre(window->frameGeometry()) <= 1; }, 5000))
      << "the outer frame centred on the screen";

  QPushButton* ok = Button(window, "bClose");
  QPushButton* snooze = Button(window, "bSnooze");
  QPlainTextEdit* m1 = Memo(window);
  ASSERT_TRUE(ok && snooze && m1 && Player(window));
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_EQ(snooze->text(), "&Snooze");
  // Buttons keep their designed 57 by 20 pixels.
  EXPECT_EQ(ok->size(), QSize(57, 20));
  EXPECT_EQ(snooze->size(), QSize(57, 20));
  EXPECT_EQ(m1->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(m1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // What a screen reader says for each control.
  EXPECT_EQ(test::UnnamedOrSharedNames(*window), "");
  EXPECT_EQ(test::AccessibleNames(*window),
            (std::map<std::string, std::string>{
                {"bClose", "OK"}, {"bSnooze", "Snooze"}, {"m1", "Reminder text"}}));

  // Anchors hold when the user makes the window larger.
  for (QSize size : {window->size(), QSize(400, 300)}) {
    // First the window's own size, then a larger 400 by 300: OK must stay at the bottom left,
    // Snooze at the bottom right, and the memo must fill the width and end within 10 px above the
    // buttons.
    window->resize(size);
    SCOPED_TRACE(size.width());
    EXPECT_LT(ok->x(), 10);
    EXPECT_GT(ok->geometry().bottom(), size.height() - 10);
    EXPECT_GT(snooze->geometry().right(), size.width() - 10);
    EXPECT_GT(snooze->geometry().bottom(), size.height() - 10);
    EXPECT_EQ(m1->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(m1->width(), size.width());
    EXPECT_LT(m1->geometry().bottom(), ok->y());
    EXPECT_GT(m1->geometry().bottom(), ok->y() - 10);
  }
}

TEST_F(TfmReminderTest, TextOnlyBeepsAndShowsTheTextUntilOk) {
  // The stored CR LF pair must appear in the memo as one line break.
  Talarm* alarm = Add("Take the pills\r\nwith water", "", RepeatKind::NoRepeat, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  EXPECT_TRUE(alarm->FFiring);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Memo(window)->toPlainText(), "Take the pills\nwith water");
  // No sound, so the reminder beeps exactly once.
  EXPECT_EQ(beeps, 1);

  Click(window, "bClose");
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_EQ(alarm->FReminderForm, nullptr);
  // With no repeat, OK disarms the alarm and leaves FWhen at its original 07:15.
  EXPECT_FALSE(alarm->FArmed) << "No repeat: disarmed";
  EXPECT_DOUBLE_EQ(alarm->FWhen, At(7, 15));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(window->isVisible());
  FlushDeletes();
  // The QPointer goes null only once the deferred delete has run.
  EXPECT_FALSE(window) << "the reminder frees itself";
}

TEST_F(TfmReminderTest, TextAndSoundPlaysUntilOkStopsIt) {
  Talarm* alarm = Add("Tea is ready", Tone("long.wav", 3.0), RepeatKind::NoRepeat, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  QPointer<TMediaPlayer> player = Player(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Memo(window)->toPlainText(), "Tea is ready");
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(beeps, 0) << "the sound replaces the beep";

  // After 200 ms the 3 s tone is still playing, so it is OK that stops it, not the end of the
  // sound.
  QTest::qWait(200);
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);
  Click(window, "bClose");
  EXPECT_EQ(player->Mode(), TMPModes::mpNotReady) << "stopped and closed by OK";
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_FALSE(alarm->FArmed);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window);
}

TEST_F(TfmReminderTest, TextWithASoundThatEndsWaitsForOk) {
  Talarm* alarm = Add("Tea is ready", Tone("short.wav", 0.3), RepeatKind::NoRepeat, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  QPointer<TMediaPlayer> player = Player(window);
  ASSERT_EQ(player->Mode(), TMPModes::mpPlaying);

  // Bounded at 10 s; the check also succeeds if the window, and with it the player, is already
  // gone.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !player || player->Mode() != TMPModes::mpPlaying; }, 10000));
  QTest::qWait(300);  // room for a report that should not come
  ASSERT_TRUE(window) << "the end of the sound does not end a reminder with text";
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(alarm->FFiring);
  EXPECT_EQ(WindowOf(alarm), window.data());
  EXPECT_TRUE(alarm->FArmed);
  EXPECT_EQ(changes, 0);

  Click(window, "bClose");
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_FALSE(alarm->FArmed);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window);
}

TEST_F(TfmReminderTest, SoundOnlyStaysHiddenAndEndsWithTheSound) {
  // No text, so the window stays hidden, and the end of the sound dismisses the alarm as OK would.
  Talarm* alarm = Add("", Tone("short.wav", 0.3), RepeatKind::Each5Minutes, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  EXPECT_TRUE(alarm->FFiring);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Player(window)->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(beeps, 0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !alarm->FFiring; }, 10000));
  EXPECT_EQ(alarm->FReminderForm, nullptr);
  // 07:15 plus five minutes gives 07:20, even though the pass ran at 07:16.
  EXPECT_NEAR(alarm->FWhen, At(7, 20), kSame) << "advanced from its own time, not from now";
  EXPECT_TRUE(alarm->FArmed);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window);
  // A further wait shows that no late report from the finished player adds a second change.
  QTest::qWait(200);
  EXPECT_EQ(changes, 1);
}

TEST_F(TfmReminderTest, NeitherTextNorSoundBeepsOnceAndEndsWithinThePass) {
  // With neither text nor sound the pass beeps, dismisses the alarm and leaves no window behind.
  Talarm* alarm = Add("", "", RepeatKind::NoRepeat, At(7, 15));
  CheckAlarms(&alarms);
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_EQ(alarm->FReminderForm, nullptr);
  EXPECT_FALSE(alarm->FArmed);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_TRUE(Reminders().empty());
}

TEST_F(TfmReminderTest, ASoundThatCannotBeOpenedIsReportedInTheWindow) {
  // Each case repeats daily; the error text follows the reminder on a new line, or stands alone
  // when there is no reminder text.
  struct Case {
    const char* name;
    std::string reminder;
    std::string sound;
    QString expected;
  } cases[] = {
      {"sound only", "", Missing(), "Cannot play sound - Resource not found."},
      {"with text", "Stand up", Missing(), "Stand up\nCannot play sound - Resource not found."},
      {"not a sound", "", dir.filePath("notes.txt").toStdString(),
       "Cannot play sound - Could not determine type of stream."},
      {"a web address", "", "https://example.com/alarm.wav",
       "Cannot play sound - Only local sound files can be played."},
  };
  // The text file exists before any case runs, so its path fails on its content rather than
  // because it is missing.
  test::WriteTextFile(dir.filePath("notes.txt").toStdString(), "just words\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case so that each count covers only this case's alarm.
    beeps = changes = 0;
    Talarm* alarm = Add(c.reminder, c.sound, RepeatKind::Daily, At(7, 15));
    CheckAlarms(&alarms);
    QPointer<TfmReminder> window = WindowOf(alarm);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Memo(window)->toPlainText(), c.expected);
    EXPECT_EQ(beeps, 1);

    // It waits for the user like a text reminder.
    QTest::qWait(300);
    EXPECT_TRUE(alarm->FFiring);
    EXPECT_EQ(changes, 0);
    Click(window, "bClose");
    EXPECT_FALSE(alarm->FFiring);
    // A daily alarm dismissed advances from 07:15 by one whole day.
    EXPECT_NEAR(alarm->FWhen, At(7, 15) + 1, kSame);
    EXPECT_EQ(changes, 1);
    // Removes the finished alarm so that the next case's pass sees only its own alarm.
    alarm->Free();
  }
}

// Snooze at 07:16 sets 07:21, five minutes past now; the hourly repeat then continues from 07:21,
// so OK at 07:21 gives 08:21.
TEST_F(TfmReminderTest, SnoozeMovesFiveMinutesPastNowAndShiftsTheGrid) {
  Talarm* alarm = Add("Stretch", "", RepeatKind::Hourly, At(7, 15));
  CheckAlarms(&alarms);
  ASSERT_TRUE(WindowOf(alarm));
  Click(WindowOf(alarm), "bSnooze");
  EXPECT_NEAR(alarm->FWhen, At(7, 21), kSame);
  EXPECT_TRUE(alarm->FArmed);
  EXPECT_EQ(alarm->FRepeat, Kind(RepeatKind::Hourly));
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_EQ(changes, 1);

  // A pass straight after snoozing, still at 07:16, must not reopen the window.
  CheckAlarms(&alarms);
  EXPECT_EQ(alarm->FReminderForm, nullptr) << "not due before 07:21";
  now = At(7, 21);
  CheckAlarms(&alarms);
  ASSERT_TRUE(WindowOf(alarm));
  Click(WindowOf(alarm), "bClose");
  EXPECT_NEAR(alarm->FWhen, At(8, 21), kSame);
  EXPECT_EQ(changes, 2);
}

struct ReminderKeyCase {
  const char* name;
  const char* focused;  // the control with the focus when the key is pressed
  int key;
  Qt::KeyboardModifiers modifiers;
  // True when the key should act as Snooze (07:21) rather than OK (08:15).
  bool snoozes;
};

// Lets gtest print a case by its name instead of dumping its raw bytes.
void PrintTo(const ReminderKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class ReminderKeyTest : public TfmReminderTest,
                        public ::testing::WithParamInterface<ReminderKeyCase> {};

// The window opens on its text, which can be read but not changed; Return presses OK there,
// and a focused button takes Return and Space for itself.
TEST_P(ReminderKeyTest, DismissesWithoutAMouse) {
  const ReminderKeyCase& c = GetParam();
  Talarm* alarm = Add("Stretch", "", RepeatKind::Hourly, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  // The focus checks below hold only once the window has become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(QApplication::focusWidget(), Memo(window));
  EXPECT_TRUE(Memo(window)->isReadOnly());
  // Tab runs from the text to OK to Snooze.
  QTest::keyClick(Memo(window), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Button(window, "bClose"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Button(window, "bSnooze"));

  // The key goes to whatever has the focus after this, which may differ from the named control if
  // a key handler moves the focus.
  window->findChild<QWidget*>(c.focused)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), c.modifiers);
  EXPECT_FALSE(alarm->FFiring);
  // Hourly: OK moves 07:15 to 08:15; Snooze moves now, 07:16, plus five minutes to 07:21.
  EXPECT_NEAR(alarm->FWhen, c.snoozes ? At(7, 21) : At(8, 15), kSame);
  EXPECT_EQ(Memo(window)->toPlainText(), "Stretch") << "the key changed no text";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReminderKeyTest,
    ::testing::Values(ReminderKeyCase{"ReturnInTheText", "m1", Qt::Key_Return, {}, false},
                      ReminderKeyCase{"KeypadEnterInTheText", "m1", Qt::Key_Enter,
                                      Qt::KeypadModifier, false},
                      ReminderKeyCase{"ReturnOnOk", "bClose", Qt::Key_Return, {}, false},
                      ReminderKeyCase{"ReturnOnSnooze", "bSnooze", Qt::Key_Return, {}, true},
                      ReminderKeyCase{"SpaceOnSnooze", "bSnooze", Qt::Key_Space, {}, true}));

TEST_F(TfmReminderTest, TheCloseBoxActsLikeOk) {
  Talarm* alarm = Add("Stretch", "", RepeatKind::Hourly, At(7, 15));
  CheckAlarms(&alarms);
  QPointer<TfmReminder> window = WindowOf(alarm);
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->isVisible());
  // What the window manager's close sends.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_EQ(alarm->FReminderForm, nullptr);
  // Closing advances the hourly alarm like OK, from 07:15 to 08:15.
  EXPECT_NEAR(alarm->FWhen, At(8, 15), kSame) << "advanced, not snoozed";
  EXPECT_EQ(changes, 1);
  // A second close of the same window, before it is freed, does nothing more.
  ASSERT_TRUE(window);
  window->close();
  EXPECT_NEAR(alarm->FWhen, At(8, 15), kSame);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window) << "freed like after OK";
}

TEST_F(TfmReminderTest, AlarmsDueAtOneTickOpenAWindowEachWithItsOwnSound) {
  // 07:10 and 07:16 are both at or before now, so a single pass fires both.
  Talarm* first = Add("First", Tone("a.wav", 3.0), RepeatKind::NoRepeat, At(7, 10));
  Talarm* second = Add("Second", Tone("b.wav", 3.0), RepeatKind::NoRepeat, At(7, 16));
  CheckAlarms(&alarms);
  TfmReminder* one = WindowOf(first);
  TfmReminder* two = WindowOf(second);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, two);
  EXPECT_NE(Player(one), Player(two));
  EXPECT_EQ(Player(one)->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(Player(two)->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(Reminders().size(), 2u);

  // Closing the second window first shows that its player stops without touching the first one's.
  Click(two, "bClose");
  EXPECT_EQ(Player(one)->Mode(), TMPModes::mpPlaying) << "the other sound goes on";
  Click(one, "bClose");
  EXPECT_FALSE(first->FArmed);
  EXPECT_FALSE(second->FArmed);
}

// Reminders due together open together: each steps a title bar's height right and down from
// one still open where it would stand, all on the screen; one opening later where none
// stands any more takes the middle again.
TEST_F(TfmReminderTest, RemindersDueTogetherOpenCascadedSoAllAreSeen) {
  // Three alarms, all due on one pass, open three windows in this order.
  Talarm* first = Add("First", "", RepeatKind::NoRepeat, At(7, 10));
  Talarm* second = Add("Second", "", RepeatKind::NoRepeat, At(7, 15));
  Talarm* third = Add("Third", "", RepeatKind::NoRepeat, At(7, 16));
  CheckAlarms(&alarms);
  std::vector<TfmReminder*> open;
  for (Talarm* alarm : {first, second, third}) {
    open.push_back(WindowOf(alarm));
    ASSERT_NE(open.back(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(open.back()));
  }
  const QRect screen = open[0]->screen()->availableGeometry();
  const auto corner = [](QWidget* w) { return w->frameGeometry().topLeft(); };
  EXPECT_LE((open[0]->frameGeometry().center() - screen.center()).manhattanLength(), 1);
  // The step is measured between the outer frames of the first two windows.
  const QPoint step = corner(open[1]) - corner(open[0]);
  EXPECT_EQ(step.x(), step.y()) << "right and down alike";
  EXPECT_GE(step.x(), 10) << "the title bar of the one beneath stays in sight";
  EXPECT_LE(step.x(), 40);
  EXPECT_EQ(corner(open[2]) - corner(open[1]), step);
  for (TfmReminder* window : open) EXPECT_TRUE(screen.contains(window->frameGeometry()));

  // The first dismissed, a fourth takes its place in the middle, clear of the other two.
  Click(open[0], "bClose");
  FlushDeletes();
  // Moved one minute forward to 07:17, and the fourth alarm is due exactly then.
  now += kMinute;
  Talarm* fourth = Add("Fourth", "", RepeatKind::NoRepeat, now);
  CheckAlarms(&alarms);
  ASSERT_NE(WindowOf(fourth), nullptr);
  // The middle position is one step up and left of the second window, the place the first window
  // held.
  EXPECT_EQ(corner(WindowOf(fourth)), corner(open[1]) - step);
}

TEST_F(TfmReminderTest, AnAlarmDeletedDuringThePassLetsTheNextOneWaitATick) {
  Talarm* first = Add("First", "", RepeatKind::NoRepeat, At(7, 0));
  // With no text and no sound and set to delete after triggering, this alarm beeps and is freed
  // during the pass, so the third alarm slides into index 1, which the pass has already visited.
  Add("", "", RepeatKind::DeleteAfterTrigger, At(7, 0));
  Talarm* third = Add("Third", "", RepeatKind::NoRepeat, At(7, 0));
  CheckAlarms(&alarms);
  ASSERT_EQ(alarms.Count(), 2);
  EXPECT_EQ(alarms.Items(0), first);
  EXPECT_EQ(alarms.Items(1), third);
  EXPECT_TRUE(first->FFiring);
  EXPECT_FALSE(third->FFiring) << "it moved into the freed place after the pass had been there";
  // Two beeps: the first alarm and the deleted one.
  EXPECT_EQ(beeps, 2);

  // The next pass fires the third alarm and skips the first, which is still firing; the beep count
  // reaches 3.
  CheckAlarms(&alarms);
  EXPECT_TRUE(third->FFiring);
  FlushDeletes();
  EXPECT_EQ(Reminders().size(), 2u) << "the first alarm, still firing, was not fired again";
  EXPECT_EQ(beeps, 3);
}

TEST_F(TfmReminderTest, WhatDoesNotFire) {
  // 400 days in the past but disarmed, so its age does not matter.
  Talarm* disarmed = Add("Old", "", RepeatKind::NoRepeat, At(7, 15) - 400);
  disarmed->FArmed = false;
  Talarm* later = Add("Later", "", RepeatKind::NoRepeat, At(7, 17));
  // Due exactly now: an alarm whose time equals the clock counts as due.
  Talarm* exact = Add("Exactly now", "", RepeatKind::NoRepeat, now);

  alarms.FLoadDone = false;
  CheckAlarms(&alarms);
  EXPECT_FALSE(exact->FFiring) << "nothing fires while loading or editing";
  EXPECT_TRUE(Reminders().empty());

  alarms.FLoadDone = true;
  CheckAlarms(&alarms);
  EXPECT_FALSE(disarmed->FFiring);
  EXPECT_FALSE(later->FFiring);
  EXPECT_TRUE(exact->FFiring);
  TfmReminder* window = WindowOf(exact);
  CheckAlarms(&alarms);
  EXPECT_EQ(WindowOf(exact), window) << "a firing alarm is not fired again";
  EXPECT_EQ(Reminders().size(), 1u);
}

// now is 12:00 and the alarm stood at 08:00 three days ago. Each OK advances one day from its own
// time: it fires at minus 3, minus 2 and minus 1 days and again today at 08:00, which is not after
// 12:00, giving 4 reminders; after that FWhen is tomorrow at 08:00, not due, and the loop stops.
// The guard bounds the loop if advancing ever fails.
TEST_F(TfmReminderTest, AnOverdueDailyAlarmFiresOncePerMissedDay) {
  now = At(12, 0);
  Talarm* alarm = Add("Vitamins", "", RepeatKind::Daily, At(8, 0) - 3);
  int reminders = 0;
  for (int guard = 0; guard < 10; ++guard) {
    CheckAlarms(&alarms);
    if (!alarm->FFiring) break;
    ++reminders;
    Click(WindowOf(alarm), "bClose");
  }
  EXPECT_EQ(reminders, 4);
  EXPECT_NEAR(alarm->FWhen, At(8, 0) + 1, kSame);
}

// A time no step can move (minus infinity), or one that compares with nothing (not a number,
// which would otherwise never be due and stay enabled for ever): due once, then disarmed.
TEST_F(TfmReminderTest, AnAlarmWithADamagedTimeRingsOnceAndIsDisarmed) {
  struct Case {
    const char* name;
    TDateTime when;
    RepeatKind kind;
  } cases[] = {
      {"minus infinity, daily", -std::numeric_limits<double>::infinity(), RepeatKind::Daily},
      {"not a number, daily", std::numeric_limits<double>::quiet_NaN(), RepeatKind::Daily},
      {"not a number, no repeat", std::numeric_limits<double>::quiet_NaN(), RepeatKind::NoRepeat},
      {"not a number, annual", std::numeric_limits<double>::quiet_NaN(), RepeatKind::Annualy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    beeps = 0;
    Talarm* alarm = Add("Broken", "", c.kind, c.when);
    CheckAlarms(&alarms);
    ASSERT_TRUE(WindowOf(alarm)) << "due at once";
    Click(WindowOf(alarm), "bClose");
    EXPECT_FALSE(alarm->FArmed);
    // NaN never equals itself, so the check compares whether each value is a NaN; an infinite time
    // is compared directly below.
    EXPECT_EQ(std::isnan(alarm->FWhen), std::isnan(c.when)) << "the time is kept to look at";
    if (!std::isnan(c.when)) {
      EXPECT_EQ(alarm->FWhen, c.when);
    }
    CheckAlarms(&alarms);
    EXPECT_FALSE(alarm->FFiring) << "not fired again";
    // beeps is reset per case, so a count of 1 means the alarm rang once and not again.
    EXPECT_EQ(beeps, 1);
    FlushDeletes();
  }
}

// A reminder destroyed other than by its close path (at shutdown, say) leaves its alarm idle,
// unchanged, and with no pointer to the freed window that a later stop could follow.
TEST_F(TfmReminderTest, AWindowDestroyedWithoutItsClosePathLeavesTheAlarmIdle) {
  struct Case {
    const char* name;
    std::string reminder;
    std::string sound;
  } cases[] = {
      {"text", "Still open", ""},
      {"sound only", "", Tone("long.wav", 3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changes = 0;
    Talarm* alarm = Add(c.reminder, c.sound, RepeatKind::Daily, At(7, 15));
    CheckAlarms(&alarms);
    TfmReminder* window = WindowOf(alarm);
    ASSERT_TRUE(window);
    // Deleted directly, without going through close, as happens when windows are destroyed en
    // masse.
    delete window;
    EXPECT_FALSE(alarm->FFiring);
    ASSERT_EQ(alarm->FReminderForm, nullptr);
    EXPECT_TRUE(alarm->FArmed);
    EXPECT_EQ(alarm->FWhen, At(7, 15)) << "not advanced";
    EXPECT_EQ(changes, 0);
    // Lets any report queued by the destroyed player arrive; it must not count as a dismissal.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);

    const int count = alarms.Count();
    // Stopping with deletion on an idle alarm still removes it from the list and reports a single
    // change.
    StopFiring(alarm, true);
    EXPECT_EQ(alarms.Count(), count - 1);
    EXPECT_EQ(changes, 1);
  }
}

// StopFiring closes the reminder as its OK button would. The player's report of the
// interrupted play is let through to the closing window, which must ignore it.
class TfmReminderStopFiringTest : public TfmReminderTest {
 protected:
  // Fires a sound-only alarm and wraps the player's OnNotify so every report is counted and then
  // handed to the window's own handler, which is copied first so the wrapper can still call it.
  QPointer<TfmReminder> FireSoundOnly(Talarm* alarm) {
    CheckAlarms(&alarms);
    QPointer<TfmReminder> window = WindowOf(alarm);
    player = Player(window);
    auto inner = player->OnNotify;
    player->OnNotify = [this, inner](TMediaPlayer* sender) {
      ++reports;
      inner(sender);
    };
    return window;
  }

  // A QPointer, so it goes null once the window and the player inside it are freed.
  QPointer<TMediaPlayer> player;
  int reports = 0;
};

TEST_F(TfmReminderStopFiringTest, DeletingStopsTheSoundAndFreesTheAlarm) {
  Talarm* alarm = Add("", Tone("long.wav", 3.0), RepeatKind::Daily, At(7, 15));
  QPointer<TfmReminder> window = FireSoundOnly(alarm);
  ASSERT_TRUE(window && player);
  EXPECT_EQ(player->Mode(), TMPModes::mpPlaying);

  StopFiring(alarm, true);
  // The list is empty: stopping with true removes the alarm as well as closing its window.
  EXPECT_EQ(alarms.Count(), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(player->Mode(), TMPModes::mpNotReady);
  // Deliver the aborted report while the window still exists (no deferred deletes yet).
  QCoreApplication::processEvents();
  // The interrupted play's report did reach the closing window, and the change count stayed at 1,
  // so the window ignored it.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window);
}

TEST_F(TfmReminderStopFiringTest, DisablingAdvancesOnceAndKeepsTheAlarm) {
  Talarm* alarm = Add("", Tone("long.wav", 3.0), RepeatKind::Each5Minutes, At(7, 15));
  QPointer<TfmReminder> window = FireSoundOnly(alarm);
  ASSERT_TRUE(window && player);

  // false keeps the alarm and advances it once from its own time, from 07:15 to 07:20.
  StopFiring(alarm, false);
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_EQ(alarm->FReminderForm, nullptr);
  EXPECT_EQ(player->Mode(), TMPModes::mpNotReady);
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 1);
  EXPECT_NEAR(alarm->FWhen, At(7, 20), kSame) << "advanced once";
  EXPECT_EQ(changes, 1);
  FlushDeletes();
  EXPECT_FALSE(window);
}

TEST_F(TfmReminderStopFiringTest, EditingADeleteAfterTriggerAlarmKeepsItDisarmed) {
  Talarm* alarm = Add("", Tone("long.wav", 3.0), RepeatKind::DeleteAfterTrigger, At(7, 15));
  FireSoundOnly(alarm);
  // A delete-after-trigger alarm stopped without deletion is kept, turned into a no-repeat alarm
  // and disarmed, so it does not fire again.
  StopFiring(alarm, false);
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(alarm->FRepeat, Kind(RepeatKind::NoRepeat));
  EXPECT_FALSE(alarm->FArmed);
}

}  // namespace
}  // namespace vd
