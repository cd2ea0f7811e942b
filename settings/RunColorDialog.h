#pragma once

#include "platform/TColor.h"

class QColorDialog;

namespace vd {

/// Runs the colour dialog from `color`; true, with `color` replaced by the choice, when the
/// user confirms. A cancelled dialog leaves `color` as it was.
bool RunColorDialog(QColorDialog& dialog, TColor& color);

}  // namespace vd
