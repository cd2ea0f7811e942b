#pragma once

class QWidget;

namespace vd {

/// Moves a top-level window to the middle of its screen's work area, kept inside it.
void CentreOnScreen(QWidget& window);

}  // namespace vd
