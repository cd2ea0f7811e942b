/*
 * Checks how alarms are created and moved on after firing. NewAlarm appends a default alarm;
 * AdvanceAlarm applies the repeat rule to a dismissed alarm and refreshes the list; StopFiring
 * closes a live reminder through its window or deletes the alarm. Every test runs under
 * FixedClock, which installs its own clock and counts calls to the collection's OnAlarmsChanged
 * hook, so results depend only on the times a test sets. Table-driven suites cover each repeat
 * kind, dates before 30 December 1899 and damaged stored times. Two tests replay the scheduler's
 * fire-while-due loop to count the reminders a stored time produces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "alarms/AlarmRules.h"
#include "alarms/RepeatKind.h"
#include "alarms/Talarms.h"
#include "platform/text/DateTime.h"

namespace vd {
namespace {

// One millisecond in days, the tolerance for times that pass through date arithmetic.
constexpr double kMs = 1.0 / MSecsPerDay;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Damaged times (infinite, not a number) compare by kind; the others to the millisecond.
void ExpectSameTime(TDateTime actual, TDateTime expected) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << actual;
  else if (std::isinf(expected))
    EXPECT_EQ(actual, expected);
  else
    EXPECT_NEAR(actual, expected, kMs) << DateTimeToStr(actual);
}

TDateTime At(int y, int mo, int d, int h, int mi) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, 0, 0);
}

// Every test here reads a clock it set itself.
class FixedClock : public ::testing::Test {
 protected:
  // The installed lambda reads the member through this, so the fixture must outlive every Now()
  // made while the clock is installed; TearDown removes it.
  void SetNow(TDateTime value) {
    now = value;
    SetClock([this] { return now; });
  }
  void SetUp() override {
    SetNow(At(2005, 6, 1, 12, 0));
    // Counts each refresh so tests can check that a change raised exactly one.
    alarms.OnAlarmsChanged = [this] { ++refreshes; };
  }
  void TearDown() override { SetClock({}); }

  TDateTime now = 0;
  Talarms alarms;
  int refreshes = 0;
};

using NewAlarmTest = FixedClock;

TEST_F(NewAlarmTest, IsAnArmedNonameAlarmDueOneMinuteLater) {
  // Two alarms show that a new one goes at the end, leaves earlier ones in place and points back
  // to its collection.
  Talarm* first = NewAlarm(&alarms);
  Talarm* a = NewAlarm(&alarms);
  ASSERT_EQ(alarms.Count(), 2);
  EXPECT_EQ(alarms.Items(1), a);
  EXPECT_EQ(alarms.Items(0), first);
  EXPECT_EQ(a->Alarms(), &alarms);
  EXPECT_EQ(a->FAlarmName, "Noname");
  EXPECT_TRUE(a->FArmed);
  EXPECT_NEAR(a->FWhen, At(2005, 6, 1, 12, 1), kMs);
  EXPECT_EQ(a->FSound, "");
  EXPECT_EQ(a->FReminder, "");
  EXPECT_EQ(a->FRepeat, 0);
  EXPECT_FALSE(a->FFiring);
  EXPECT_EQ(a->FReminderForm, nullptr);
}

// One repeat rule: the kind, the stored time, and the time and arming expected after one
// AdvanceAlarm.
struct RuleCase {
  const char* name;
  int kind;
  TDateTime when;
  TDateTime dismissed;  // now, when AdvanceAlarm runs
  TDateTime expectedWhen;
  bool expectedArmed;
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) {
  return os << c.name;
}

class RepeatRule : public FixedClock, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RepeatRule, MovesTheAlarmAndRefreshesTheList) {
  const RuleCase& c = GetParam();
  // The clock is set to the dismissal before anything else, since the monthly rule takes its month
  // from now.
  SetNow(c.dismissed);
  Talarm* a = NewAlarm(&alarms);
  a->FWhen = c.when;
  a->FRepeat = static_cast<std::uint8_t>(c.kind);
  AdvanceAlarm(a);
  ASSERT_EQ(alarms.Count(), 1);
  // The kind never changes, even when the alarm is disarmed.
  EXPECT_EQ(a->FRepeat, c.kind);
  EXPECT_EQ(a->FArmed, c.expectedArmed);
  ExpectSameTime(a->FWhen, c.expectedWhen);
  // Exactly one refresh per advance, whether the alarm moved or was disarmed.
  EXPECT_EQ(refreshes, 1);
}

// Minute and hourly steps add to the stored time, not to now, so an alarm dismissed late can still
// be due. The monthly step adds the length of the month of the dismissal: 31 January 2005 10:00,
// dismissed that day, gains 31 days and lands on 3 March; dismissed on 1 February, an alarm on
// that date gains 28. The annual step keeps month, day and time, turning 29 February into 28
// February. In year 9999 it adds 365 days.
const RuleCase kRuleCases[] = {
    {"NoRepeatDisarmsAndKeepsTheTime", 0, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 7, 3),
     At(2005, 6, 1, 7, 0), false},
    {"Each5MinutesAddsToTheAlarmNotToNow", 2, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 9, 44),
     At(2005, 6, 1, 7, 5), true},
    {"Each10Minutes", 3, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 7, 1), At(2005, 6, 1, 7, 10), true},
    {"Each30Minutes", 4, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 7, 1), At(2005, 6, 1, 7, 30), true},
    {"HourlyKeepsTheQuarterPast", 5, At(2005, 6, 1, 7, 15), At(2005, 6, 1, 9, 40),
     At(2005, 6, 1, 8, 15), true},
    {"Daily", 6, At(2005, 6, 1, 8, 0), At(2005, 6, 1, 8, 1), At(2005, 6, 2, 8, 0), true},
    {"Weekly", 7, At(2005, 6, 1, 8, 0), At(2005, 6, 1, 8, 1), At(2005, 6, 8, 8, 0), true},
    {"MonthlyInJanuary2005Adds31Days", 8, At(2005, 1, 31, 10, 0), At(2005, 1, 31, 10, 5),
     At(2005, 3, 3, 10, 0), true},
    {"MonthlyInJanuary2004Adds31Days", 8, At(2004, 1, 31, 10, 0), At(2004, 1, 31, 10, 5),
     At(2004, 3, 2, 10, 0), true},
    {"MonthlyDismissedInFebruary2005Adds28Days", 8, At(2005, 1, 31, 23, 59), At(2005, 2, 1, 0, 1),
     At(2005, 2, 28, 23, 59), true},
    {"MonthlyDismissedInFebruary2004Adds29Days", 8, At(2004, 1, 31, 23, 59), At(2004, 2, 1, 0, 1),
     At(2004, 2, 29, 23, 59), true},
    {"MonthlyDismissedInDecember1900Adds31Days", 8, At(1900, 12, 1, 6, 0), At(1900, 12, 31, 6, 0),
     At(1901, 1, 1, 6, 0), true},
    {"AnnualKeepsMonthDayAndTime", 9, At(2005, 6, 15, 7, 30), At(2005, 6, 15, 7, 31),
     At(2006, 6, 15, 7, 30), true},
    {"AnnualFrom29FebruaryGoesTo28February", 9, At(2004, 2, 29, 8, 0), At(2004, 2, 29, 8, 1),
     At(2005, 2, 28, 8, 0), true},
    {"AnnualFrom29FebruaryToALeapYear", 9, At(2096, 2, 29, 8, 0), At(2096, 2, 29, 8, 1),
     At(2097, 2, 28, 8, 0), true},
    {"AnnualInto29FebruaryOfALeapYearStaysOn28th", 9, At(2007, 2, 28, 8, 0), At(2007, 2, 28, 8, 1),
     At(2008, 2, 28, 8, 0), true},
    {"AnnualBefore1900KeepsTheTimeOfDay", 9, At(1850, 3, 1, 6, 0), At(2005, 6, 1, 8, 1),
     At(1851, 3, 1, 6, 0), true},
    {"AnnualInTheLastDecodableYearStillMovesLater", 9, At(9999, 12, 31, 12, 0),
     At(2005, 6, 1, 8, 1), At(9999, 12, 31, 12, 0) + 365, true},
    // A damaged stored time that a step cannot move would be due again at once, forever:
    // the alarm is disarmed instead and keeps its time for the user to see.
    {"DamagedMinusInfinityDailyDisarms", 6, -kInf, At(2005, 6, 1, 8, 1), -kInf, false},
    {"DamagedHugeNegativeDailyDisarms", 6, -1e17, At(2005, 6, 1, 8, 1), -1e17, false},
    {"DamagedHugeNegativeEach5MinutesDisarms", 2, -1e17, At(2005, 6, 1, 8, 1), -1e17, false},
    {"DamagedNotANumberHourlyDisarms", 5, kNaN, At(2005, 6, 1, 8, 1), kNaN, false},
    {"DamagedMinusInfinityMonthlyDisarms", 8, -kInf, At(2005, 6, 1, 8, 1), -kInf, false},
    {"DamagedMinusInfinityAnnualDisarms", 9, -kInf, At(2005, 6, 1, 8, 1), -kInf, false},
    {"UnknownKind10Disarms", 10, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 7, 1), At(2005, 6, 1, 7, 0),
     false},
    {"UnknownKind255Disarms", 255, At(2005, 6, 1, 7, 0), At(2005, 6, 1, 7, 1), At(2005, 6, 1, 7, 0),
     false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, RepeatRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Before 30 December 1899 a date-time is the date minus the time of day; every step still
// moves the wall-clock time forward by its own amount.
struct EarlyStepCase {
  const char* name;
  int kind;
  int year, month, day, hour, min, sec;                          // the alarm's wall-clock time
  int nextYear, nextMonth, nextDay, nextHour, nextMin, nextSec;  // after one step
};

std::ostream& operator<<(std::ostream& os, const EarlyStepCase& c) {
  return os << c.name;
}

// Encodes a wall-clock time as early date-times are stored: for a negative date the time of day is
// subtracted, so 29 December 1899 23:30 becomes -1 - 0.979 = -1.979.
TDateTime EarlyWall(int y, int mo, int d, int h, int mi, int s) {
  const TDateTime date = EncodeDate(y, mo, d);
  const TDateTime time = EncodeTime(h, mi, s, 0);
  return date < 0 ? date - time : date + time;
}

class EarlyStep : public FixedClock, public ::testing::WithParamInterface<EarlyStepCase> {};

TEST_P(EarlyStep, MovesTheWallClockForward) {
  const EarlyStepCase& c = GetParam();
  Talarm* a = NewAlarm(&alarms);
  a->FWhen = EarlyWall(c.year, c.month, c.day, c.hour, c.min, c.sec);
  a->FRepeat = static_cast<std::uint8_t>(c.kind);
  AdvanceAlarm(a);
  EXPECT_TRUE(a->FArmed);
  // Decoding back to calendar parts checks the wall clock directly, whatever the sign of the
  // stored number.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDate(a->FWhen, y, mo, d);
  DecodeTime(a->FWhen, h, mi, s, ms);
  EXPECT_EQ(
      std::vector<int>({y, mo, d, h, mi, s}),
      std::vector<int>({c.nextYear, c.nextMonth, c.nextDay, c.nextHour, c.nextMin, c.nextSec}))
      << DateTimeToStr(a->FWhen);
}

// The dismissal falls in June 2005 (30 days) for the monthly step.
const EarlyStepCase kEarlyStepCases[] = {
    {"Each5MinutesInYear1", 2, 1, 1, 1, 15, 2, 11, 1, 1, 1, 15, 7, 11},
    {"Each10MinutesInYear1", 3, 1, 1, 1, 15, 2, 11, 1, 1, 1, 15, 12, 11},
    {"Each30MinutesAcrossMidnight", 4, 1850, 3, 1, 23, 45, 0, 1850, 3, 2, 0, 15, 0},
    {"HourlyOnTheLastDayBefore1899Dec30", 5, 1899, 12, 29, 23, 30, 0, 1899, 12, 30, 0, 30, 0},
    // Steps that end exactly at the start of 30 December 1899, where rounding leaves a count
    // a hair below the day.
    {"Each5MinutesOntoDay0", 2, 1899, 12, 29, 23, 55, 0, 1899, 12, 30, 0, 0, 0},
    {"Each30MinutesOntoDay0", 4, 1899, 12, 29, 23, 30, 0, 1899, 12, 30, 0, 0, 0},
    {"Daily", 6, 1, 1, 1, 15, 2, 11, 1, 1, 2, 15, 2, 11},
    {"Weekly", 7, 1800, 5, 20, 6, 0, 0, 1800, 5, 27, 6, 0, 0},
    {"Monthly", 8, 1, 1, 1, 15, 2, 11, 1, 1, 31, 15, 2, 11},
    {"Annual", 9, 1, 1, 1, 15, 2, 11, 2, 1, 1, 15, 2, 11},
};

// For example, hourly from 29 December 1899 23:30, stored near -1.979, must land on 30 December
// 00:30, about 0.021, crossing from the subtracted form to the added one.
INSTANTIATE_TEST_SUITE_P(Kinds, EarlyStep, ::testing::ValuesIn(kEarlyStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

using AdvanceAlarmTest = FixedClock;

TEST_F(AdvanceAlarmTest, MinuteStepsAreExactFractionsOfADay) {
  const struct {
    RepeatKind kind;
    double minutes;
  } steps[] = {{RepeatKind::Each5Minutes, 5},
               {RepeatKind::Each10Minutes, 10},
               {RepeatKind::Each30Minutes, 30},
               {RepeatKind::Hourly, 60}};
  // Each kind runs on a fresh alarm and must land on exactly minutes/1440 days, for example 5/1440
  // for Each5Minutes.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.minutes);
    Talarm* a = NewAlarm(&alarms);
    // From day 0 the new time is the step itself, with no rounding of a sum on top.
    a->FWhen = 0;
    a->FRepeat = static_cast<std::uint8_t>(step.kind);
    AdvanceAlarm(a);
    EXPECT_EQ(a->FWhen, step.minutes / 1440) << "bit for bit";
  }
}

TEST_F(AdvanceAlarmTest, ADamagedTimeIsDueOnceAndNotAgain) {
  // Negative infinity and -1e17 are times no step can move past now. The loop stops at 100, so a
  // rule that kept them due fails the count instead of hanging.
  for (TDateTime when : {-kInf, -1e17}) {
    SCOPED_TRACE(when);
    Talarm* a = NewAlarm(&alarms);
    a->FWhen = when;
    a->FRepeat = static_cast<std::uint8_t>(RepeatKind::Daily);
    // What the scheduler does: fire while due, and each dismissal advances one step.
    int reminders = 0;
    while (a->FArmed && Now() >= a->FWhen && reminders < 100) {
      ++reminders;
      AdvanceAlarm(a);
    }
    EXPECT_EQ(reminders, 1);
  }
}

TEST_F(AdvanceAlarmTest, DeleteAfterTriggerFreesTheAlarmAndRefreshes) {
  Talarm* first = NewAlarm(&alarms);
  Talarm* doomed = NewAlarm(&alarms);
  Talarm* third = NewAlarm(&alarms);
  // The middle alarm is removed so the test can see the neighbours keep their order.
  doomed->FRepeat = static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger);
  AdvanceAlarm(doomed);
  ASSERT_EQ(alarms.Count(), 2);
  EXPECT_EQ(alarms.Items(0), first);
  EXPECT_EQ(alarms.Items(1), third);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(AdvanceAlarmTest, WorksWithoutARefreshHook) {
  // With no hook set, AdvanceAlarm must still delete the alarm.
  alarms.OnAlarmsChanged = nullptr;
  Talarm* a = NewAlarm(&alarms);
  a->FRepeat = static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger);
  AdvanceAlarm(a);
  EXPECT_EQ(alarms.Count(), 0);
}

TEST_F(AdvanceAlarmTest, DailyAlarmFromThreeDaysAgoCatchesUpOneReminderAtATime) {
  SetNow(At(2005, 6, 4, 12, 0));
  Talarm* a = NewAlarm(&alarms);
  a->FWhen = At(2005, 6, 1, 8, 0);
  a->FRepeat = static_cast<std::uint8_t>(RepeatKind::Daily);
  // What the scheduler does: fire while due, and each dismissal advances one step.
  int reminders = 0;
  // Due 1 June 08:00, with now 4 June 12:00: it fires and moves to 2, 3 and 4 June, all still due,
  // then to 5 June 08:00, which is after now, so there are four reminders.
  while (a->FArmed && Now() >= a->FWhen && reminders < 100) {
    ++reminders;
    AdvanceAlarm(a);
  }
  EXPECT_EQ(reminders, 4);
  EXPECT_NEAR(a->FWhen, At(2005, 6, 5, 8, 0), kMs);
}

// Stands in for the reminder window at its seam: its ClickClose runs a close path like
// the real one and, like it, never touches the alarm after AdvanceAlarm.
class FakeReminder : public TAlarmReminderWindow {
 public:
  explicit FakeReminder(Talarm* alarm) : alarm_(alarm) {
    // Marks the alarm as firing and links this window, as a live reminder leaves it.
    alarm->FFiring = true;
    alarm->FReminderForm = this;
  }
  void ClickClose() override {
    ++clicks;
    // Later clicks are only counted, so a second close from StopFiring would show in clicks
    // without advancing twice.
    if (closed_) return;
    closed_ = true;
    // Mark and link are cleared before AdvanceAlarm, which may delete the alarm.
    alarm_->FFiring = false;
    alarm_->FReminderForm = nullptr;
    AdvanceAlarm(alarm_);
  }
  int clicks = 0;

 private:
  Talarm* alarm_;
  bool closed_ = false;
};

// deleting is StopFiring's second argument and stays says whether the alarm must remain. The
// expected fields describe it afterwards, with daysMoved added to its 11:00 time.
struct StopCase {
  const char* name;
  int kind;
  bool deleting;
  bool stays;
  int expectedKind;
  bool expectedArmed;
  double daysMoved;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
  return os << c.name;
}

class StopFiringCase : public FixedClock, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopFiringCase, ClosesTheReminderThroughItsClosePath) {
  const StopCase& c = GetParam();
  Talarm* before = NewAlarm(&alarms);
  Talarm* a = NewAlarm(&alarms);
  Talarm* after = NewAlarm(&alarms);
  const TDateTime when = At(2005, 6, 1, 11, 0);
  a->FWhen = when;
  a->FRepeat = static_cast<std::uint8_t>(c.kind);
  // A stack object stands in for the reminder; the alarm is firing and linked before StopFiring
  // runs.
  FakeReminder window(a);

  StopFiring(a, c.deleting);

  // StopFiring must reach the window's close path exactly once, and that path produces the one
  // refresh.
  EXPECT_EQ(window.clicks, 1);
  EXPECT_EQ(refreshes, 1);
  // A deleted alarm is gone and its neighbours keep their order.
  if (!c.stays) {
    ASSERT_EQ(alarms.Count(), 2);
    EXPECT_EQ(alarms.Items(0), before);
    EXPECT_EQ(alarms.Items(1), after);
    return;
  }
  ASSERT_EQ(alarms.Count(), 3);
  EXPECT_FALSE(a->FFiring);
  EXPECT_EQ(a->FReminderForm, nullptr);
  EXPECT_EQ(a->FRepeat, c.expectedKind);
  EXPECT_EQ(a->FArmed, c.expectedArmed);
  EXPECT_NEAR(a->FWhen, when + c.daysMoved, kMs);
}

// Disabling applies the repeat rule, except that delete-after-trigger becomes no repeat and is
// kept disarmed instead of deleted; deleting removes the alarm whatever its kind.
const StopCase kStopCases[] = {
    {"DeletingDaily", 6, true, false, 0, false, 0},
    {"DeletingNoRepeat", 0, true, false, 0, false, 0},
    {"DisablingDeleteAfterTriggerKeepsItAsNoRepeat", 1, false, true, 0, false, 0},
    {"DisablingNoRepeatDisarms", 0, false, true, 0, false, 0},
    {"DisablingWeeklyAdvancesOneStep", 7, false, true, 7, true, 7},
    {"DisablingEach5MinutesAdvancesOneStep", 2, false, true, 2, true, 5.0 / 1440},
};

INSTANTIATE_TEST_SUITE_P(Cases, StopFiringCase, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdvanceAlarmTest, StopFiringOnAnIdleAlarmChangesNothing) {
  Talarm* a = NewAlarm(&alarms);
  // On an alarm that is not firing, StopFiring without deleting leaves kind, arming, time and
  // refresh count as they were, even for delete-after-trigger.
  a->FRepeat = static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger);
  const TDateTime when = a->FWhen;
  StopFiring(a, false);
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(a->FRepeat, 1);
  EXPECT_TRUE(a->FArmed);
  EXPECT_EQ(a->FWhen, when);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(AdvanceAlarmTest, StopFiringWithoutAWindowClearsAStaleFiringMark) {
  Talarm* a = NewAlarm(&alarms);
  a->FFiring = true;  // no window: the mark alone would keep it from ever firing again
  // With no window to close, StopFiring clears the mark itself and leaves the alarm armed.
  StopFiring(a, false);
  EXPECT_FALSE(a->FFiring);
  EXPECT_TRUE(a->FArmed);
}

TEST_F(AdvanceAlarmTest, DeletingAnIdleAlarmThroughStopFiringStillDeletesIt) {
  Talarm* keep = NewAlarm(&alarms);
  Talarm* a = NewAlarm(&alarms);
  // Deleting needs no live reminder: an idle alarm is removed with one refresh.
  StopFiring(a, true);
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(alarms.Items(0), keep);
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace vd
