#pragma once

#include <string>

namespace vd {

/// The clock's time format; the settings window edits it, the tick reads it.
extern std::string TimeFormatText;
/// The shadow's offset in pixels.
extern int ShadowDepthValue;

}  // namespace vd
