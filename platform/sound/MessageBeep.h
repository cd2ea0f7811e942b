#pragma once

#include <functional>

namespace vd {

/// Rings the desktop's bell and returns at once; `type` 0 is the default sound.
void MessageBeep(unsigned type);

/// Replaces the bell (tests count rings); an empty function restores it.
void SetMessageBeepHook(std::function<void(unsigned)> hook);

}  // namespace vd
