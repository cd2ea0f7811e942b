#include "settings/SettingsStore.h"

namespace vd {

std::unique_ptr<TRegistry> SettingsStore;
std::function<std::unique_ptr<TRegistry>()> NewSettingsStore = [] {
  return std::make_unique<TRegistry>(TRegistry::DefaultStorePath(), ClockStoreBusyTimeoutMs);
};
bool TermsNotAccepted = false;

}  // namespace vd
