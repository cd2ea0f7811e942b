#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vd {

/// The ten repeat rules; the value is the index of the label in the editor's list.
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

inline constexpr std::array<std::string_view, 10> RepeatKindLabels = {
    "No repeat", "Delete after trigger", "Each 5 minutes", "Each 10 minutes", "Each 30 minutes",
    "Hourly",    "Daily",                "Weekly",         "Monthly",         "Annualy"};

}  // namespace vd
