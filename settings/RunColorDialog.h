#pragma once

#include "platform/widgets/TColor.h"

class QColorDialog;
class QString;

namespace vd {

/// What each colour the dialog sets is called: the name a screen reader says for the button
/// that opens the dialog for it, and the dialog's title.
inline constexpr char kFontColour[] = "Font colour";
inline constexpr char kShadowColour[] = "Shadow colour";
inline constexpr char kBackgroundColour[] = "Background colour";

/// Runs the colour dialog from `color`, titled by what the colour is for (one dialog serves
/// several buttons); true, with `color` replaced by the choice, when the user confirms. A
/// cancelled dialog leaves `color` as it was.
bool RunColorDialog(QColorDialog& dialog, TColor& color, const QString& title);

}  // namespace vd
