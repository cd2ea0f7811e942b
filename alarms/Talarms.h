#pragma once

#include <functional>

#include "alarms/Talarm.h"
#include "platform/stream/TCollection.h"

namespace vd {

/// The one collection of alarms, in creation (or stored) order.
class Talarms : public TCollection {
 public:
  Talarm* Items(int index) const { return static_cast<Talarm*>(TCollection::Items(index)); }

  /// The scheduler does nothing while this is false (loading, or an open editor).
  bool FLoadDone = false;

  /// The alarm that Add made and whose editor is still open: until the editor is confirmed
  /// it is not the user's, and no save stores it.
  const Talarm* FAdding = nullptr;

  /// Run after a repeat rule or a snooze changed an alarm; the list window refreshes
  /// itself through it while it is visible.
  std::function<void()> OnAlarmsChanged;
};

}  // namespace vd
