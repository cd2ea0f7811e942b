#pragma once

#include <memory>

#include "platform/TRegistry.h"

namespace vd {

/// The one store accessor, created by the clock window's FormCreate and shared by all.
extern std::unique_ptr<TRegistry> SettingsStore;

/// The settings key; the leading backslash makes it absolute from the root.
inline constexpr const char* SettingsKey = "\\Software\\VelvetDial1.1";

/// Set while the first-run terms are pending or after they were refused.
extern bool TermsNotAccepted;

}  // namespace vd
