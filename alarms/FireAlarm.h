#pragma once

#include "alarms/Talarms.h"

namespace vd {

/// Opens a reminder window for the alarm, unless one is open already.
void FireAlarm(Talarm* alarm);
/// Fires every armed, idle alarm whose time has come, in collection order.
void CheckAlarms(Talarms* alarms);

}  // namespace vd
