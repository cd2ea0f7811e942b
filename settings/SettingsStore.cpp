#include "settings/SettingsStore.h"

namespace vd {

std::unique_ptr<TRegistry> SettingsStore;
bool TermsNotAccepted = false;

}  // namespace vd
