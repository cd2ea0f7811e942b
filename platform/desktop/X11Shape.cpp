/*
 * Sets or clears one X SHAPE of a created top-level window, its drawn (bounding) or its mouse
 * (input) shape, straight over Qt's own X connection. The region, already in device pixels, goes
 * to the server as a list of rectangles at offset 0,0 that replaces the shape set before.
 */
#include "platform/desktop/X11Shape.h"

#include <vector>

#include <xcb/shape.h>
#include <QWidget>

#include "platform/desktop/X11Connection.h"

namespace vd {

bool SetX11Shape(QWidget* window, TShapeKind kind, const std::optional<QRegion>& deviceRegion) {
  // winId() would create a native window that does not exist yet, so a window without one is
  // turned away first.
  if (!window || !window->testAttribute(Qt::WA_WState_Created)) return false;
  xcb_connection_t* connection = X11Connection();
  if (!connection) return false;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const auto shape = kind == TShapeKind::Bounding ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
  if (!deviceRegion) {
    // No mask: the shape is the whole window again.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, shape, id, 0, 0, XCB_NONE);
  } else {
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(static_cast<std::size_t>(deviceRegion->rectCount()));
    for (const QRect& r : *deviceRegion)
      rectangles.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                            static_cast<std::uint16_t>(r.width()),
                            static_cast<std::uint16_t>(r.height())});
    // QRegion keeps its rectangles in y-x bands, which lets the server take them as such.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, shape, XCB_CLIP_ORDERING_YX_BANDED, id, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
  }
  // Sent at once instead of waiting in the connection's output buffer.
  xcb_flush(connection);
  return true;
}

}  // namespace vd
