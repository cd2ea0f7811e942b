#include "alarms/FireAlarm.h"

#include "alarms/TfmReminder.h"
#include "platform/text/DateTime.h"

namespace vd {

void FireAlarm(Talarm* alarm) {
  if (alarm->FFiring) return;
  alarm->FFiring = true;
  // No parent: the window frees itself when it closes.
  auto* window = new TfmReminder();
  alarm->FReminderForm = window;
  // May run the whole close path and free the alarm; neither is touched afterwards.
  window->ShowAlarm(alarm);
}

void CheckAlarms(Talarms* alarms) {
  if (!alarms || !alarms->FLoadDone) return;
  // Count is read again at every step: a pass can delete the alarm it just fired.
  for (int i = 0; i < alarms->Count(); ++i) {
    Talarm* alarm = alarms->Items(i);
    // "Not later than now" rather than "now or earlier": a time that is not a number (a
    // damaged store) compares false both ways, and would otherwise stay enabled and never
    // ring. Due once like the other damaged times, its repeat rule then disarms it.
    if (alarm->FArmed && !alarm->FFiring && !(Now() < alarm->FWhen)) FireAlarm(alarm);
  }
}

}  // namespace vd
