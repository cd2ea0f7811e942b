#pragma once

#include <functional>
#include <memory>

#include "platform/TRegistry.h"

namespace vd {

/// The one store accessor, created by the clock window's FormCreate and shared by all.
extern std::unique_ptr<TRegistry> SettingsStore;

/// How long the running clock waits for another program that holds its store locked. The
/// store is used on the thread that ticks: a longer wait would stop the shown time and every
/// alarm for as long. A store still locked after it is unreadable for now; the next save, or
/// the user's next OK, tries again.
inline constexpr int ClockStoreBusyTimeoutMs = 100;

/// Makes the accessor that the clock window's FormCreate creates: the user's store. Tests
/// replace it, for example with a short busy timeout.
extern std::function<std::unique_ptr<TRegistry>()> NewSettingsStore;

/// The settings key; the leading backslash makes it absolute from the root.
inline constexpr const char* SettingsKey = "\\Software\\VelvetDial1.1";

/// Set while the first-run terms are pending or after they were refused.
extern bool TermsNotAccepted;

}  // namespace vd
