#pragma once

#include "alarms/Talarms.h"

namespace vd {

class TReader;
class TWriter;

/// Reads the "Alarms" value into the collection; raises with the stream's or the
/// store's message, keeping every alarm read so far (the one being read too).
void LoadAlarms(Talarms* collection);
/// Writes the whole collection as the "Alarms" value in one store call.
void SaveAlarms(Talarms* collection);
void ReadAlarm(Talarm* alarm, TReader& reader);
void WriteAlarm(const Talarm* alarm, TWriter& writer);

}  // namespace vd
