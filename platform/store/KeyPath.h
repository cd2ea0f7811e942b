#pragma once

#include <string_view>
#include <vector>

namespace vd {

/// The key names of a path whose components are joined by backslashes, in order. Empty
/// components (leading, doubled or trailing backslashes) name no key and are left out.
std::vector<std::string_view> KeyPathParts(std::string_view path);

}  // namespace vd
