#pragma once

#include <string_view>

namespace vd {

/// The blanks inside a line: spaces and tabs.
inline constexpr std::string_view kLineBlanks = " \t";

/// `text` without the characters of `blanks` at its start.
std::string_view TrimLeft(std::string_view text, std::string_view blanks = kLineBlanks);
/// `text` without the characters of `blanks` at its end.
std::string_view TrimRight(std::string_view text, std::string_view blanks = kLineBlanks);
/// `text` without the characters of `blanks` at either end.
std::string_view Trim(std::string_view text, std::string_view blanks = kLineBlanks);

}  // namespace vd
