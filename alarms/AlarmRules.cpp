#include "alarms/AlarmRules.h"

#include <cmath>

#include "alarms/RepeatKind.h"

namespace vd {

namespace {

constexpr double kMinute = 1.0 / MinsPerDay;

// The dates DecodeDate understands: 1 January 0001 up to the end of 31 December 9999.
constexpr TDateTime kFirstDecodable = -693593.0;
constexpr TDateTime kEndOfDecodable = 2958466.0;

// The same month, day and time of day one year later. 29 February steps to 28 February:
// the alarm stays in its month and rings a day early rather than late. A value no calendar
// holds (damaged store) steps by 365 days, so the step never fails and never goes back.
TDateTime NextYear(TDateTime when) {
  if (!(when >= kFirstDecodable && when < kEndOfDecodable)) return when + 365.0;
  int year = 0, month = 0, day = 0;
  DecodeDate(when, year, month, day);
  if (month == 2 && day == 29 && !IsLeapYear(year + 1)) day = 28;
  TDateTime date = 0;
  if (!TryEncodeDate(year + 1, month, day, date)) return when + 365.0;
  // The integral part is the date and the fraction's magnitude the time of day, also
  // for days before 30 December 1899, where the value is the date minus the time.
  const double time = std::fabs(when - std::trunc(when));
  return date < 0 ? date - time : date + time;
}

}  // namespace

Talarm* NewAlarm(Talarms* collection) {
  auto* alarm = new Talarm(collection);
  alarm->FAlarmName = "Noname";
  alarm->FArmed = true;
  alarm->FWhen = Now() + kMinute;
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
  switch (static_cast<RepeatKind>(alarm->FRepeat)) {
    case RepeatKind::NoRepeat:
      alarm->FArmed = false;
      break;
    case RepeatKind::DeleteAfterTrigger:
      alarm->Free();
      alarm = nullptr;  // gone: nothing below may touch it
      break;
    case RepeatKind::Each5Minutes:
      alarm->FWhen += 5 * kMinute;
      break;
    case RepeatKind::Each10Minutes:
      alarm->FWhen += 10 * kMinute;
      break;
    case RepeatKind::Each30Minutes:
      alarm->FWhen += 30 * kMinute;
      break;
    case RepeatKind::Hourly:
      alarm->FWhen += 60 * kMinute;
      break;
    case RepeatKind::Daily:
      alarm->FWhen += 1;
      break;
    case RepeatKind::Weekly:
      alarm->FWhen += 7;
      break;
    case RepeatKind::Monthly: {
      // The month of the dismissal, not of the alarm, decides the step.
      int year = 0, month = 0, day = 0;
      DecodeDate(Now(), year, month, day);
      alarm->FWhen += DaysInMonth(year, month);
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
      break;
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
