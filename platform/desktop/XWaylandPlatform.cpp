#include "platform/desktop/XWaylandPlatform.h"

#include <cstdlib>
#include <cstring>

namespace vd {

namespace {

bool IsSetAndNotEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

// The clock window stays above the others, places itself at its saved position and is shaped
// by its colour key. The Wayland core protocols offer none of the three, so in a Wayland
// session the clock is an X11 client of XWayland, as on an X11 desktop. Qt takes Wayland when
// the session names it (XDG_SESSION_TYPE) or a Wayland display is reachable; the X11 platform
// chosen beforehand also keeps Qt from warning about a missing Wayland plugin.
bool ChooseXWaylandUnderWayland() {
  if (IsSetAndNotEmpty("QT_QPA_PLATFORM")) return false;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const bool wayland =
      IsSetAndNotEmpty("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0);
  // Without XWayland there is no X server to go to: a Wayland client is better than none.
  return wayland && IsSetAndNotEmpty("DISPLAY");
}

}  // namespace vd
