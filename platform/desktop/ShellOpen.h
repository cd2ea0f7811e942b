#pragma once

#include <functional>
#include <string>

namespace vd {

/// Opens a web or "mailto:" address with the desktop's default handler and returns at once.
/// The address goes to the desktop as data, never through a shell; a failure shows nothing.
void ShellOpen(const std::string& address);

/// Replaces the desktop's opener (tests record the addresses); an empty function restores it.
void SetShellOpenHook(std::function<void(const std::string&)> hook);

}  // namespace vd
