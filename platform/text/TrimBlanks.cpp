/*
 * Trims chosen blank characters from the ends of a view; each result points into the caller's
 * text, which must outlive it.
 */
#include "platform/text/TrimBlanks.h"

namespace vd {

std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  // An empty or all-blank text has nothing to keep and yields an empty view.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimRight(std::string_view text, std::string_view blanks) {
  const auto last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
  return TrimRight(TrimLeft(text, blanks), blanks);
}

}  // namespace vd
