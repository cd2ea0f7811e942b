#pragma once

class QWidget;

namespace vd {

/// Moves a top-level window to the middle of its screen's work area, kept inside it, and
/// once more when the window manager has framed it, so that the frame is in the middle.
void CentreOnScreen(QWidget& window);

}  // namespace vd
