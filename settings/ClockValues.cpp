/*
 * Starting values of two shared settings, equal to the designed defaults.
 */
#include "settings/ClockValues.h"

namespace vd {

std::string TimeFormatText = "hh:mm:ss";
int ShadowDepthValue = 2;

}  // namespace vd
