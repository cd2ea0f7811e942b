#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vd {

/// How much of a window must lie on one screen for the user to reach it with the pointer.
inline constexpr QSize kReachablePart{16, 16};

/// Where a window goes so that at least `needed` of it (at most its own size) lies on one
/// of `areas`: its own place when it does; otherwise the shortest move that puts it wholly
/// inside an area, which leaves it flush with the edges it crossed and keeps its distance
/// from the others (a window larger than the area goes to its top or left edge).
/// With no areas at all nothing is known, and the window stays.
QPoint FitOnScreens(const QRect& window, const QList<QRect>& areas, QSize needed);

/// Where a window goes to sit in the middle of the area holding its centre (else the first
/// area, the primary screen's), kept wholly inside it, or top-left when it is larger.
QPoint CentreOnScreens(const QRect& window, const QList<QRect>& areas);

/// Where a window whose frame stands at `window` goes so that it does not open over another:
/// while the corner of a window open at `taken` (frames' top-left corners) lies less than
/// `step` from its own in both directions, it steps `step` right and down. It stays on the
/// area holding it (else the first): a step that would leave it starts again at the area's
/// top-left corner. A window that fits on no area, or no area at all, stays.
QPoint CascadeOnScreens(const QRect& window, const QList<QPoint>& taken, int step,
                        const QList<QRect>& areas);

}  // namespace vd
