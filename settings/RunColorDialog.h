#pragma once

#include "platform/widgets/TColor.h"

class QColorDialog;
class QString;

namespace vd {

/// Runs the colour dialog from `color`, titled by what the colour is for (one dialog serves
/// several buttons); true, with `color` replaced by the choice, when the user confirms. A
/// cancelled dialog leaves `color` as it was.
bool RunColorDialog(QColorDialog& dialog, TColor& color, const QString& title);

}  // namespace vd
