#pragma once

#include <QIcon>

namespace vd {

/// The clock's small picture for the notification area.
QIcon ClockIcon();

}  // namespace vd
