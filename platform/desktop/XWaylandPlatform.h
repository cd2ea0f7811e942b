#pragma once

namespace vd {

/// Whether Qt is to be asked for its X11 platform (through XWayland): in a Wayland session
/// with an X server to reach (DISPLAY), unless the user chose a platform in QT_QPA_PLATFORM.
/// The caller asks through the application's arguments ("-platform xcb"), not the
/// environment, which every program the clock starts would inherit.
bool ChooseXWaylandUnderWayland();

}  // namespace vd
