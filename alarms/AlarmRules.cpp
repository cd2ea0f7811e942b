#include "alarms/AlarmRules.h"

#include <cmath>

#include "alarms/RepeatKind.h"

namespace vd {

namespace {

constexpr double kMinute = 1.0 / MinsPerDay;

// n / 1440 rather than n * (1 / 1440): the step is then exactly n minutes' share of a day.
constexpr double Minutes(double n) {
  return n / MinsPerDay;
}

// `when` moved on by `days` on the wall clock. Before 30 December 1899 the value is the date
// minus the time of day, so adding to it would move such a time of day backwards.
TDateTime Later(TDateTime when, double days) {
  return FromContinuousDays(ContinuousDays(when) + days);
}

bool IsLater(TDateTime a, TDateTime b) {
  return ContinuousDays(a) > ContinuousDays(b);
}

// The dates DecodeDate understands: 1 January 0001 up to the end of 31 December 9999.
constexpr TDateTime kFirstDecodable = -693593.0;
constexpr TDateTime kEndOfDecodable = 2958466.0;

// The same month, day and time of day one year later. 29 February steps to 28 February:
// the alarm stays in its month and rings a day early rather than late. A value no calendar
// holds (damaged store) steps by 365 days, so the step never fails and never goes back;
// a value that this cannot move either is left to AdvanceAlarm.
TDateTime NextYear(TDateTime when) {
  if (!(when >= kFirstDecodable && when < kEndOfDecodable)) return Later(when, 365.0);
  int year = 0, month = 0, day = 0;
  DecodeDate(when, year, month, day);
  if (month == 2 && day == 29 && !IsLeapYear(year + 1)) day = 28;
  TDateTime date = 0;
  if (!TryEncodeDate(year + 1, month, day, date)) return Later(when, 365.0);
  // The time of day as DecodeDate sees the same value (to the millisecond), so a time a
  // hair before midnight and its rounded date stay together.
  int hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(when, hour, min, sec, msec);
  const TDateTime time = EncodeTime(hour, min, sec, msec);
  // Before 30 December 1899 the value is the date minus the time of day.
  const TDateTime next = date < 0 ? date - time : date + time;
  // At the very edge of the calendar the rounding can name another day; never go back.
  return IsLater(next, when) ? next : Later(when, 365.0);
}

}  // namespace

Talarm* NewAlarm(Talarms* collection) {
  return NewAlarm(collection, Now());
}

Talarm* NewAlarm(Talarms* collection, TDateTime now) {
  auto* alarm = new Talarm(collection);
  alarm->FAlarmName = "Noname";
  alarm->FArmed = true;
  alarm->FWhen = now + kMinute;
  alarm->FSound.clear();
  alarm->FReminder.clear();
  alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::NoRepeat);
  alarm->FFiring = false;
  alarm->FReminderForm = nullptr;
  return alarm;
}

void AdvanceAlarm(Talarm* alarm) {
  if (!alarm) return;
  Talarms* owner = alarm->Alarms();
  const TDateTime before = alarm->FWhen;
  bool stepped = true;
  switch (static_cast<RepeatKind>(alarm->FRepeat)) {
    case RepeatKind::NoRepeat:
      alarm->FArmed = false;
      stepped = false;
      break;
    case RepeatKind::DeleteAfterTrigger:
      alarm->Free();
      alarm = nullptr;  // gone: nothing below may touch it
      stepped = false;
      break;
    case RepeatKind::Each5Minutes:
      alarm->FWhen = Later(alarm->FWhen, Minutes(5));
      break;
    case RepeatKind::Each10Minutes:
      alarm->FWhen = Later(alarm->FWhen, Minutes(10));
      break;
    case RepeatKind::Each30Minutes:
      alarm->FWhen = Later(alarm->FWhen, Minutes(30));
      break;
    case RepeatKind::Hourly:
      alarm->FWhen = Later(alarm->FWhen, Minutes(60));
      break;
    case RepeatKind::Daily:
      alarm->FWhen = Later(alarm->FWhen, 1);
      break;
    case RepeatKind::Weekly:
      alarm->FWhen = Later(alarm->FWhen, 7);
      break;
    case RepeatKind::Monthly: {
      // The month of the dismissal, not of the alarm, decides the step.
      int year = 0, month = 0, day = 0;
      DecodeDate(Now(), year, month, day);
      alarm->FWhen = Later(alarm->FWhen, DaysInMonth(year, month));
      break;
    }
    case RepeatKind::Annualy:
      alarm->FWhen = NextYear(alarm->FWhen);
      break;
    default:
      // Only a damaged store gives another kind. Guessing a schedule could ring at
      // odd times; disarming keeps the alarm and its time for the user to look at,
      // and it cannot fall due again at once.
      alarm->FArmed = false;
      stepped = false;
      break;
  }
  // A damaged time (minus infinity, not a number, or so far off that a step is lost in
  // rounding) does not move, so the alarm would be due again at once, for ever: with a
  // sound only, an endless sound. Disarmed, it keeps its time for the user to look at.
  if (stepped && !IsLater(alarm->FWhen, before)) {
    alarm->FWhen = before;
    alarm->FArmed = false;
  }
  if (owner && owner->OnAlarmsChanged) {
    // A copy: the hook may replace itself while it runs.
    auto hook = owner->OnAlarmsChanged;
    hook();
  }
}

void StopFiring(Talarm* alarm, bool deleting) {
  if (!alarm) return;
  TAlarmReminderWindow* window = alarm->FReminderForm;
  if (!window) {
    // No reminder to close (the alarm is not firing after all): nothing may stay marked
    // firing without a window, or it would never fire again. A delete still deletes.
    alarm->FFiring = false;
    if (deleting) {
      alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger);
      AdvanceAlarm(alarm);
    }
    return;
  }
  if (deleting)
    alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger);
  else if (alarm->FRepeat == static_cast<std::uint8_t>(RepeatKind::DeleteAfterTrigger))
    alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::NoRepeat);
  // The window's close path clears FFiring and FReminderForm and runs AdvanceAlarm,
  // which may free the alarm: it is not touched after this call.
  window->ClickClose();
}

}  // namespace vd
