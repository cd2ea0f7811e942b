#pragma once

#include <functional>

#include <QList>
#include <QMargins>
#include <QRect>

#include "platform/desktop/ScreenFit.h"

class QWidget;

namespace vd {

/// Gives the available area of every screen (without panels), the primary screen's first.
using TScreenAreasSource = std::function<QList<QRect>()>;

/// Replaces where the screens are read; an empty one restores the desktop's own screens.
void SetScreenAreasSource(TScreenAreasSource source);
/// The available area of every screen, the primary screen's first.
QList<QRect> ScreenAreas();

/// The window manager's frame around a top-level window: none until it has framed it.
QMargins FrameMargins(const QWidget& window);
/// A top-level window's outer rectangle, with the frame as the window manager has it now.
QRect FrameGeometry(const QWidget& window);

/// Moves a top-level window (its frame) so that at least `needed` of it lies on a screen.
void MoveOntoScreens(QWidget& window, QSize needed = kReachablePart);

}  // namespace vd
