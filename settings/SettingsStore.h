#pragma once

#include <functional>
#include <memory>

#include "platform/store/TRegistry.h"

namespace vd {

/// The one store accessor, created by the clock window's FormCreate and shared by all.
extern std::unique_ptr<TRegistry> SettingsStore;

/// How long the automatic save waits for another program that holds the store locked. It runs
/// on the thread that ticks: a longer wait would stop the shown time and every alarm for as
/// long. The saves the user waits for (OK, Exit, the end of the session) wait as long as the
/// store's own default.
inline constexpr int AutoSaveBusyTimeoutMs = 100;

/// Makes the accessor that the clock window's FormCreate creates: the user's store. Tests
/// replace it, for example with a short busy timeout.
extern std::function<std::unique_ptr<TRegistry>()> NewSettingsStore;

/// The settings key; the leading backslash makes it absolute from the root.
inline constexpr const char* SettingsKey = "\\Software\\VelvetDial1.1";

/// Set while the first-run terms are pending or after they were refused.
extern bool TermsNotAccepted;

}  // namespace vd
