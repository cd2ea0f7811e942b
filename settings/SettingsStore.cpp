/*
 * Shared store accessor (null until created), its replaceable factory, and the terms flag.
 */
#include "settings/SettingsStore.h"

namespace vd {

std::unique_ptr<TRegistry> SettingsStore;
std::function<std::unique_ptr<TRegistry>()> NewSettingsStore = [] {
  return std::make_unique<TRegistry>();
};
bool TermsNotAccepted = false;

}  // namespace vd
