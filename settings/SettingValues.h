#pragma once

#include <string>
#include <variant>
#include <vector>

namespace vd {

class TRegistry;

/// One of the clock's settings as the store keeps it under the settings key: a number
/// (REG_DWORD; a flag is 1 or 0) or a text (REG_SZ).
struct TSettingValue {
  std::string Name;
  std::variant<int, std::string> Value;
  bool operator==(const TSettingValue&) const = default;
};

/// The clock's settings as designed, before anything is stored, in the order a save writes
/// them.
const std::vector<TSettingValue>& DesignedSettings();

/// Writes the value into the store's open key with its type; raises as the store does.
void WriteSetting(TRegistry& store, const TSettingValue& setting);

/// Gives every setting that the open key lacks its designed value; the number given.
int CompleteSettings(TRegistry& store);

}  // namespace vd
