#pragma once

#include <functional>

#include <QList>
#include <QPoint>

class QWidget;

namespace vd {

/// The frames' top-left corners of the windows that one being placed is not to open over.
using TTakenPlaces = std::function<QList<QPoint>()>;

/// Moves a top-level window to the middle of its screen's work area, kept inside it, and
/// once more when the window manager has framed it, so that the frame is in the middle.
/// With `taken`, a window open at the middle sends it a title bar's height right and down
/// (as often as windows stand there), so that both are seen.
void CentreOnScreen(QWidget& window, TTakenPlaces taken = {});

}  // namespace vd
