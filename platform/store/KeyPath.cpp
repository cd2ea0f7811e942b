/*
 * Splits a backslash-joined key path into its key names, skipping empty pieces.
 */
#include "platform/store/KeyPath.h"

namespace vd {

std::vector<std::string_view> KeyPathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    // The views point into `path`, so the caller's text must outlive the result.
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace vd
