#pragma once

#include <cstdint>

namespace vd {

/// The ten repeat rules; the value is the index of the label in the editor's repeat list,
/// the one table of their labels.
enum class RepeatKind : std::uint8_t {
  NoRepeat = 0,
  DeleteAfterTrigger = 1,
  Each5Minutes = 2,
  Each10Minutes = 3,
  Each30Minutes = 4,
  Hourly = 5,
  Daily = 6,
  Weekly = 7,
  Monthly = 8,
  Annualy = 9,
};

}  // namespace vd
