/*
 * Alarms() casts the item's collection back to the Talarms it belongs to.
 */
#include "alarms/Talarm.h"

#include "alarms/Talarms.h"

namespace vd {

Talarm::Talarm(Talarms* collection) : TCollectionItem(collection) {}

Talarms* Talarm::Alarms() const {
  return static_cast<Talarms*>(Collection());
}

}  // namespace vd
