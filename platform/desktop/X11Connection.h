#pragma once

#include <string_view>

#include <xcb/xcb.h>

namespace vd {

/// Whether the windows are X11 windows, whose shapes and compositing this program handles
/// itself (offscreen and native Wayland windows have neither).
bool IsX11();

/// The program's own connection to its X server (Qt's); null off X11.
xcb_connection_t* X11Connection();

/// The atom of `name`, XCB_ATOM_NONE when the server gives none.
xcb_atom_t X11Atom(xcb_connection_t* connection, std::string_view name);

/// The screen that the connection works on, the one its display name gives (":0.1" is
/// screen 1), with that number; a null screen when the server lists no such screen.
struct TX11Screen {
  const xcb_screen_t* Screen = nullptr;
  int Number = 0;
};
TX11Screen X11DefaultScreen(xcb_connection_t* connection);

}  // namespace vd
