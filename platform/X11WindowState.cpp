/*
 * Talks to the X server through Qt's xcb connection for three things: to learn whether a window
 * manager runs, to find where a window's origin lies on the root window, and to preset a window's
 * state and desktop before it is mapped. Connection returns null unless Qt runs on its xcb
 * platform, so each public function returns false, nothing or an empty answer off X11. Atom
 * interns each property name with a blocking round trip and gives XCB_ATOM_NONE on failure.
 */
#include "platform/X11WindowState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

namespace vd {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  // xcb allocates the reply, and freeing it is the caller's job; free on a null reply does
  // nothing.
  std::free(reply);
  return atom;
}

xcb_connection_t* Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool X11WindowManagerRunning() {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (!screen || check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  // A manager that names itself stores one window id here, which is four bytes; a missing property
  // has no value.
  const bool running = reply && xcb_get_property_value_length(reply) == 4;
  std::free(reply);
  return running;
}

std::optional<QPoint> X11WindowOrigin(QWidget* window) {
  xcb_connection_t* connection = Connection();
  // Only a window that already has a native window is asked about, since winId() on a widget
  // without one would create it.
  if (!window || !connection || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return std::nullopt;
  // Translating the window's (0,0) into root coordinates gives its corner as the server places it,
  // whatever Qt last heard.
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection,
      xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->winId()),
                                screen->root, 0, 0),
      nullptr);
  if (!reply) return std::nullopt;
  const QPoint origin(reply->dst_x, reply->dst_y);
  std::free(reply);
  return origin;
}

void SetFloatingWindowStates(QWidget* window) {
  xcb_connection_t* connection = window ? Connection() : nullptr;
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t wanted[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(connection, "_NET_WM_STATE_SKIP_PAGER"),
                               Atom(connection, "_NET_WM_STATE_STICKY")};

  // The window is not mapped yet: the states go into its property, which the window
  // manager reads when it maps the window (Qt adds its own states to the same property).
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  std::vector<xcb_atom_t> atoms;
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is counted in bytes, hence the division. A state property of another type
    // or format is left out and then replaced.
    atoms.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  std::free(reply);
  // Adds each wanted state only once, skips names that failed to intern, and keeps the states
  // already set.
  for (xcb_atom_t atom : wanted) {
    if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
      atoms.push_back(atom);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  // Every workspace: window managers that do not read the sticky state (and those that
  // do, at mapping) take the desktop number "all".
  const std::uint32_t allDesktops = 0xFFFFFFFF;
  const xcb_atom_t desktop = Atom(connection, "_NET_WM_DESKTOP");
  if (desktop != XCB_ATOM_NONE)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
  // xcb_change_property only queues its requests; the flush sends them at once.
  xcb_flush(connection);
}

}  // namespace vd
