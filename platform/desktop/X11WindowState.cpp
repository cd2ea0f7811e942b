/*
 * Reads and writes the X11 window-manager properties of the program's top-level windows over Qt's
 * connection: whether a window manager runs, where a window lies in root coordinates, its floating
 * states, its outer corner, its transient link and its request for every workspace. Off X11 each
 * function gives up with false, nullopt or nothing. Most of them also need the native window to
 * exist already, and each request that changes something is flushed at once.
 */
#include "platform/desktop/X11WindowState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QWidget>

#include "platform/desktop/X11Connection.h"

namespace vd {

// A window manager announces itself with a window id in the root's _NET_SUPPORTING_WM_CHECK
// property.
bool X11WindowManagerRunning() {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return false;
  const xcb_screen_t* screen = X11DefaultScreen(connection).Screen;
  const xcb_atom_t check = X11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  if (!screen || check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  // One 32-bit window id is 4 bytes; a missing property gives 0 bytes and a failed request a null
  // reply, and both count as no window manager.
  const bool running = reply && xcb_get_property_value_length(reply) == 4;
  std::free(reply);
  return running;
}

// The client area's own corner in root coordinates (its 0,0 translated), inside any frame a window
// manager put around it.
std::optional<QPoint> X11WindowOrigin(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (!window || !connection || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const xcb_screen_t* screen = X11DefaultScreen(connection).Screen;
  if (!screen) return std::nullopt;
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

std::optional<QPoint> X11BorderedOrigin(const QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (!window || !connection || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
  // A window manager that frames the window reparents it, so a parent other than the root means
  // framed; a failed query also counts as framed.
  const bool unframed = tree && tree->parent == tree->root;
  std::free(tree);
  if (!unframed) return std::nullopt;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  std::optional<QPoint> origin;
  // A child of the root has its place in root coordinates: the corner outside its border.
  if (geometry && geometry->border_width > 0) origin = QPoint(geometry->x, geometry->y);
  std::free(geometry);
  return origin;
}

// winId() creates the native window when there is none yet, so this can run before the first show.
void SetFloatingWindowStates(QWidget* window) {
  xcb_connection_t* connection = window ? X11Connection() : nullptr;
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = X11Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t wanted[] = {X11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               X11Atom(connection, "_NET_WM_STATE_SKIP_PAGER"),
                               X11Atom(connection, "_NET_WM_STATE_STICKY")};

  // The window is not mapped yet: the states go into its property, which the window
  // manager reads when it maps the window (Qt adds its own states to the same property).
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  std::vector<xcb_atom_t> atoms;
  // Only a 32-bit list of atoms is kept; anything else leaves the list empty, and the property is
  // then rewritten with the wanted states alone.
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is in bytes: 12 bytes are 3 atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  std::free(reply);
  // Each wanted state is added once; an atom the server did not give is skipped.
  for (xcb_atom_t atom : wanted) {
    if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
      atoms.push_back(atom);
  }
  // The merged list replaces the property, so states already there stay.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  // Every workspace: window managers that do not read the sticky state (and those that
  // do, at mapping) take the desktop number "all".
  const std::uint32_t allDesktops = 0xFFFFFFFF;
  const xcb_atom_t desktop = X11Atom(connection, "_NET_WM_DESKTOP");
  if (desktop != XCB_ATOM_NONE)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
  xcb_flush(connection);
}

// Goes straight to the server as the native window's own x and y, not through Qt's geometry.
void X11MoveOuterCorner(QWidget* window, QPoint place) {
  xcb_connection_t* connection = X11Connection();
  if (!window || !connection || !window->testAttribute(Qt::WA_WState_Created)) return;
  const std::uint32_t corner[] = {static_cast<std::uint32_t>(place.x()),
                                  static_cast<std::uint32_t>(place.y())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
  xcb_flush(connection);
}

void X11SetTransientFor(QWidget* window, QWidget* owner) {
  xcb_connection_t* connection = X11Connection();
  if (!window || !connection || !window->testAttribute(Qt::WA_WState_Created)) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  // An owner without a native window is treated like no owner.
  if (owner && owner->testAttribute(Qt::WA_WState_Created)) {
    const auto ownerId = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerId);
  } else {
    // No owner: the window is left a transient of nothing.
    xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(connection);
}

void AskForEveryWorkspace(QWidget* window) {
  xcb_connection_t* connection = window ? X11Connection() : nullptr;
  if (!connection || !window->testAttribute(Qt::WA_WState_Created)) return;
  const xcb_screen_t* screen = X11DefaultScreen(connection).Screen;
  const xcb_atom_t desktop = X11Atom(connection, "_NET_WM_DESKTOP");
  if (!screen || desktop == XCB_ATOM_NONE) return;
  // The message a pager sends to move a window to "all" workspaces; the source indication 2
  // says it comes from the user's side, which managers with focus-stealing rules honour.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = desktop;
  // The same all-ones desktop number that SetFloatingWindowStates writes means every workspace.
  message.data.data32[0] = 0xFFFFFFFF;
  message.data.data32[1] = 2;
  // The window manager selects substructure redirect on the root, so a client message sent there
  // with these masks reaches it; the 0 keeps the event from propagating.
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

}  // namespace vd
