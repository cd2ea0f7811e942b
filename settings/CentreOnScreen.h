#pragma once

class QWidget;

namespace vd {

/// Moves a top-level window so that it sits in the middle of its screen's work area.
void CentreOnScreen(QWidget& window);

}  // namespace vd
