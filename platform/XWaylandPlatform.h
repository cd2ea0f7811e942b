#pragma once

namespace vd {

/// Under a Wayland session, asks Qt for its X11 platform (through XWayland) unless the user
/// chose a platform in QT_QPA_PLATFORM; call before the application object exists.
/// True when it made the choice.
bool ChooseXWaylandUnderWayland();

}  // namespace vd
