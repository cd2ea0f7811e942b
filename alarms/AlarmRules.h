#pragma once

#include "alarms/Talarms.h"

namespace vd {

/// Appends an armed "Noname" alarm due one minute from now, with no sound, text or repeat.
Talarm* NewAlarm(Talarms* collection);
/// The same, due one minute after `now`: for many alarms made at one moment (a load).
Talarm* NewAlarm(Talarms* collection, TDateTime now);

/// Applies the alarm's repeat rule after its reminder was dismissed other than by Snooze;
/// may free the alarm ("Delete after trigger"). The caller must not use it afterwards.
void AdvanceAlarm(Talarm* alarm);

/// Ends the open reminder of a firing alarm through the reminder's own close path.
/// With `deleting` the alarm is freed by it; the caller must not use it afterwards.
void StopFiring(Talarm* alarm, bool deleting);

}  // namespace vd
