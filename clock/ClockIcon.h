#pragma once

#include <QIcon>

namespace vd {

/// The clock's picture for the notification area: the clock face at 16 × 16, with 22, 24 and
/// 32 pixel versions for larger trays.
QIcon ClockIcon();

}  // namespace vd
