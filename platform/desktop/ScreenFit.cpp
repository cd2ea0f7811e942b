#include "platform/desktop/ScreenFit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vd {

namespace {

// One axis: the window's start moved as little as possible to lie between `low` and `high`
// (exclusive end); a window longer than the span starts at `low`, where its title bar or
// the start of its text is.
int Inside(int start, int length, int low, int high) {
  if (length >= high - low) return low;
  return std::clamp(start, low, high - length);
}

QPoint Inside(const QRect& window, const QRect& area) {
  return {Inside(window.x(), window.width(), area.x(), area.x() + area.width()),
          Inside(window.y(), window.height(), area.y(), area.y() + area.height())};
}

// The area holding the window's centre, else the first (the primary screen's).
const QRect& Holding(const QRect& window, const QList<QRect>& areas) {
  const QPoint centre = window.center();
  const auto holding =
      std::find_if(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(centre); });
  return holding != areas.end() ? *holding : areas.first();
}

}  // namespace

QPoint FitOnScreens(const QRect& window, const QList<QRect>& areas, QSize needed) {
  if (areas.isEmpty()) return window.topLeft();
  const int needWidth = std::clamp(needed.width(), 1, std::max(1, window.width()));
  const int needHeight = std::clamp(needed.height(), 1, std::max(1, window.height()));
  for (const QRect& area : areas) {
    const QRect on = window.intersected(area);
    if (on.width() >= needWidth && on.height() >= needHeight) return window.topLeft();
  }
  // The nearest area is the one the window reaches by the shortest move; among equals, the
  // earlier (the primary screen's first).
  QPoint best = window.topLeft();
  std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;  // a screen switched off takes nothing
    const QPoint place = Inside(window, area);
    const std::int64_t dx = std::int64_t(place.x()) - window.x();
    const std::int64_t dy = std::int64_t(place.y()) - window.y();
    if (dx * dx + dy * dy < shortest) {
      shortest = dx * dx + dy * dy;
      best = place;
    }
  }
  return best;
}

QPoint CentreOnScreens(const QRect& window, const QList<QRect>& areas) {
  if (areas.isEmpty()) return window.topLeft();
  const QRect& area = Holding(window, areas);
  QRect centred = window;
  centred.moveCenter(area.center());
  return Inside(centred, area);
}

QPoint CascadeOnScreens(const QRect& window, const QList<QPoint>& taken, int step,
                        const QList<QRect>& areas) {
  if (areas.isEmpty() || step <= 0) return window.topLeft();
  const QRect& area = Holding(window, areas);
  if (!area.contains(window)) return window.topLeft();
  const auto open = [&](QPoint corner) {
    return std::any_of(taken.begin(), taken.end(), [&](QPoint t) {
      return std::abs(t.x() - corner.x()) < step && std::abs(t.y() - corner.y()) < step;
    });
  };
  // Each window open blocks at most two places of the steps from the middle (a corner half a
  // step off lies less than a step from two of them) and two of those from the top-left
  // corner: so many tries find a free place where there is one. Where there is none (an area
  // too small for a step) the window stays at the last place tried.
  QRect at = window;
  for (qsizetype tries = 4 * (taken.size() + 1); tries > 0 && open(at.topLeft()); --tries) {
    at.translate(step, step);
    if (!area.contains(at)) at.moveTopLeft(area.topLeft());
  }
  return at.topLeft();
}

}  // namespace vd
