#pragma once

#include <optional>

#include <QRegion>

class QWidget;

namespace vd {

/// Which shape of a window: what of it is drawn on the screen, or what of it takes the mouse.
enum class TShapeKind { Bounding, Input };

/// Sets a top-level window's X SHAPE, in device pixels (the window's own, at any scale); an
/// empty region clears it, so the whole window counts. False off X11 or without a native
/// window.
bool SetX11Shape(QWidget* window, TShapeKind kind, const std::optional<QRegion>& deviceRegion);

}  // namespace vd
