#pragma once

#include <QIcon>
#include <QImage>

namespace vd {

/// The clock face drawn from the program's one icon drawing, `size` × `size` pixels, with a
/// transparent background around the round face.
QImage ClockFace(int size);

/// The clock's picture for the notification area: the clock face at 16 × 16, with 22, 24 and
/// 32 pixel versions for larger trays.
QIcon ClockIcon();

}  // namespace vd
