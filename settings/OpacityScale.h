#pragma once

namespace vd {

/// The opacity slider's position (0 opaque .. 100 see-through) for a window opacity
/// (0 see-through .. 255 opaque): (255 - alpha) / 2.55, rounded half to even.
int OpacityToPosition(int alpha);
/// The window opacity of a slider position: 255 - position * 2.55, rounded half to even.
int PositionToOpacity(int position);

}  // namespace vd
