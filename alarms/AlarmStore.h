#pragma once

#include <cstdint>
#include <vector>

#include "alarms/Talarms.h"

namespace vd {

class TReader;
class TWriter;

/// Name of the binary value under the settings key that holds every alarm.
inline constexpr const char* AlarmsValueName = "Alarms";

/// Reads the "Alarms" value into the collection; raises with the stream's or the
/// store's message, keeping every alarm read so far (the one being read too).
void LoadAlarms(Talarms* collection);
/// Writes the collection (as WriteAlarmsTo gives it) as the "Alarms" value in one store call.
void SaveAlarms(Talarms* collection);
void ReadAlarm(Talarm* alarm, TReader& reader);
void WriteAlarm(const Talarm* alarm, TWriter& writer);

/// Appends the alarms stored in `bytes` (the count, then the records) to the collection;
/// raises EReadError like LoadAlarms, keeping what was read.
void ReadAlarmsFrom(const std::vector<std::uint8_t>& bytes, Talarms* collection);
/// The bytes of the "Alarms" value for the collection as it is now, without an alarm that
/// is still being added.
std::vector<std::uint8_t> WriteAlarmsTo(const Talarms* collection);

}  // namespace vd
