#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/TTrayNotificationArea.h"

namespace vd {

TNotificationArea& SystemNotificationArea() {
  // Never destroyed: components may outlive static destruction order or the application
  // object; the area's Qt objects belong to the application and die with it.
  static auto* area = new TTrayNotificationArea();
  return *area;
}

}  // namespace vd
