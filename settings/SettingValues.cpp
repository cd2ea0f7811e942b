/*
 * Keeps the clock's designed settings as one fixed list and writes them into whatever key the
 * store has open, so an incomplete key can be filled in. CompleteSettings walks that list and
 * writes only the names the open key lacks, so the caller must open the settings key before
 * calling it.
 */
#include "settings/SettingValues.h"

#include "platform/store/TRegistry.h"

namespace vd {

const std::vector<TSettingValue>& DesignedSettings() {
  // Navy and silver as the store keeps colours: red in the low byte. Bold and italic are 3.
  static const std::vector<TSettingValue> designed = {
      {"TimeFormat", std::string("hh:mm:ss")},
      {"WinLeft", 0},
      {"WinTop", 0},
      {"Font", std::string("Verdana")},
      {"FontSize", 16},
      {"FontColor", 0x800000},
      {"FontStyle", 3},
      {"Alpha", 128},
      {"BackColor", 0},
      {"Background", 0},
      {"Shadow", 1},
      {"ShadowColor", 0xC0C0C0},
      {"Hidden", 0},
      {"ShadowDepth", 2},
  };
  return designed;
}

void WriteSetting(TRegistry& store, const TSettingValue& setting) {
  if (const int* number = std::get_if<int>(&setting.Value))
    store.WriteInteger(setting.Name, *number);
  else
    store.WriteString(setting.Name, std::get<std::string>(setting.Value));
}

int CompleteSettings(TRegistry& store) {
  int given = 0;
  for (const TSettingValue& setting : DesignedSettings()) {
    // An existing value is left untouched, whatever its type or content; only absent names are
    // written and counted.
    if (store.ValueExists(setting.Name)) continue;
    WriteSetting(store, setting);
    ++given;
  }
  return given;
}

}  // namespace vd
