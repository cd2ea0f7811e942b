#include "settings/RegTransfer.h"

#include <cstdint>
#include <vector>

#include "alarms/AlarmStore.h"
#include "alarms/Talarms.h"
#include "platform/store/KeyPath.h"
#include "platform/store/RegFile.h"
#include "platform/stream/EReadError.h"
#include "platform/text/Utf8.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"

namespace vd {

namespace {

// Key names are compared as the registry compares them: without regard to case, and
// doubled or trailing backslashes name no key of their own.
bool IsSettingsKey(std::string_view path) {
  const auto parts = KeyPathParts(path);
  const auto settings = KeyPathParts(SettingsKeyInRegFile);
  if (parts.size() != settings.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!SameText(parts[i], settings[i])) return false;
  return true;
}

// The clock would report this value at its next start and lose the alarms: the import
// refuses it with the same words.
void CheckAlarms(const TRegFileValue& entry) {
  const TRegValue& value = entry.Value;
  std::string problem;
  if (value.Type == rdString || value.Type == rdExpandString || value.Type == rdInteger) {
    problem = "Invalid data type for '" + std::string(AlarmsValueName) + "'";
  } else {
    try {
      Talarms probe;
      ReadAlarmsFrom(std::vector<std::uint8_t>(value.Data.begin(), value.Data.end()), &probe);
    } catch (const EReadError& e) {
      problem = e.what();
    }
  }
  if (!problem.empty())
    throw ERegFileError(
        entry.Line, "the value \"" + value.Name + "\" does not read as alarms (" + problem + ")");
}

}  // namespace

TRegImport ImportRegFile(TRegistry& store, std::string_view fileBytes) {
  const TRegFile file = TRegFile::Parse(fileBytes);

  // Only what the file leaves in the end is stored, so only that is checked.
  const TRegFileValue* alarms = nullptr;
  for (const TRegFileKey& key : file.Keys) {
    if (!IsSettingsKey(key.Path)) continue;
    if (key.Delete) {
      alarms = nullptr;
      continue;
    }
    for (const TRegFileValue& entry : key.Values)
      if (SameText(entry.Value.Name, AlarmsValueName)) alarms = entry.Delete ? nullptr : &entry;
  }
  if (alarms) CheckAlarms(*alarms);

  TRegImport result;
  for (const TRegFileKey& key : file.Keys)
    if (!IsSettingsKey(key.Path)) ++result.SkippedKeys;
  // A file with nothing for this key leaves the store alone, not even making it.
  if (static_cast<std::size_t>(result.SkippedKeys) == file.Keys.size()) return result;
  store.SetRootKey(HKEY_CURRENT_USER);
  store.CloseKey();
  store.InTransaction([&] {
    for (const TRegFileKey& key : file.Keys) {
      if (!IsSettingsKey(key.Path)) continue;
      store.CloseKey();
      if (key.Delete) {
        result.KeyDeleted = store.DeleteKey(SettingsKey) || result.KeyDeleted;
        continue;
      }
      if (!store.OpenKey(SettingsKey, true))
        throw ERegistryException("Failed to create the key '" + std::string(SettingsKey + 1) + "'");
      for (const TRegFileValue& entry : key.Values) {
        if (entry.Delete) {
          if (store.DeleteValue(entry.Value.Name)) ++result.Deleted;
        } else {
          store.WriteValue(entry.Value.Name, entry.Value.Type, entry.Value.Data);
          ++result.Written;
        }
      }
    }
    // The clock reads a key that lacks a setting as damaged: what neither the file nor the
    // store gave gets its designed value, so a file of a few values starts without a word.
    store.CloseKey();
    if (store.OpenKey(SettingsKey, false)) result.Completed = CompleteSettings(store);
    store.CloseKey();
  });
  return result;
}

std::string ExportRegFile(TRegistry& store) {
  store.SetRootKey(HKEY_CURRENT_USER);
  store.CloseKey();
  if (!store.KeyExists(SettingsKey)) return {};
  if (!store.OpenKey(SettingsKey, false))
    throw ERegistryUnreadable("Failed to open the key '" + std::string(SettingsKey + 1) + "'");
  TRegFileKey key;
  key.Path = SettingsKeyInRegFile;
  for (TRegValue& value : store.ReadValues()) key.Values.push_back({std::move(value), false, 0});
  store.CloseKey();
  TRegFile file;
  file.Keys.push_back(std::move(key));
  return file.Write();
}

}  // namespace vd
