#pragma once

#include <string>
#include <string_view>

#include "platform/store/TRegistry.h"

namespace vd {

/// What an import did to the settings key.
struct TRegImport {
  int Written = 0;          // values set
  int Deleted = 0;          // values that "name"=- removed
  bool KeyDeleted = false;  // a [-key] line removed the key
  int SkippedKeys = 0;      // [key] lines of other keys, left alone
  int Completed = 0;        // settings neither the file nor the store had, given their
                            // designed values
};

/// The settings key as a registry file names it.
inline constexpr const char* SettingsKeyInRegFile = "HKEY_CURRENT_USER\\Software\\VelvetDial1.1";

/// Applies the settings key's lines of a registry file to the store as one transaction, all
/// or nothing; other keys are skipped and counted. The "Alarms" value that the file leaves
/// is read as the clock reads it before anything is written. A settings key left behind is
/// complete: a setting neither the file nor the store has gets its designed value. Raises
/// ERegFileError for a fault of the file (with its line) and ERegistryException when the store
/// refuses.
TRegImport ImportRegFile(TRegistry& store, std::string_view fileBytes);

/// The settings key with every value as the registry editor exports it; empty when the store
/// holds no settings key. Raises ERegistryException when the store cannot be read and
/// ERegFileError for a value that a registry file cannot carry as it is.
std::string ExportRegFile(TRegistry& store);

}  // namespace vd
