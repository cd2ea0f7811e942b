#pragma once

#include "alarms/Talarms.h"

namespace vd {

/// Opens a reminder window for the alarm and marks it firing; nothing when it fires already.
void FireAlarm(Talarm* alarm);

/// One scheduler pass: fires every armed, idle alarm that is due, in collection order.
/// The collection may shrink during the pass (a reminder can end and free its alarm at once).
void CheckAlarms(Talarms* alarms);

}  // namespace vd
