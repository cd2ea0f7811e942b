#pragma once

#include <QIcon>

namespace vd {

/// The clock's picture for the notification area: a small clock face, 16 × 16 and 32 × 32.
QIcon ClockIcon();

}  // namespace vd
