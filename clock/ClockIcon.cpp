#include "clock/ClockIcon.h"

namespace vd {

QIcon ClockIcon() { return QIcon(); }

}  // namespace vd
