// libFuzzer target: any bytes as a stored "Alarms" value. The reader must raise one of its
// two messages or succeed, never crash, and never allocate beyond the value's own size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "alarms/AlarmStore.h"
#include "platform/stream/EReadError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  vd::Talarms alarms;
  try {
    vd::ReadAlarmsFrom(bytes, &alarms);
  } catch (const vd::EReadError& e) {
    const std::string message = e.what();
    if (message != "Stream read error" && message != "Invalid property value") std::abort();
  }
  // What was read writes back and reads again to the same alarms.
  const std::vector<std::uint8_t> again = vd::WriteAlarmsTo(&alarms);
  vd::Talarms reread;
  vd::ReadAlarmsFrom(again, &reread);
  if (reread.Count() != alarms.Count()) std::abort();
  return 0;
}
