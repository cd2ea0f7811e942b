#pragma once

#include <string_view>

#include "platform/store/TRegistry.h"
#include "platform/text/Utf8.h"

namespace vd::test {

/// The type number that the store keeps for the open key's value `name`, as the listing of
/// the key gives it (names compared as the store compares them); -1 when there is no such value.
inline int StoredType(TRegistry& store, std::string_view name) {
  for (const TRegValue& value : store.ReadValues())
    if (SameText(value.Name, name)) return value.Type;
  return -1;
}

}  // namespace vd::test
