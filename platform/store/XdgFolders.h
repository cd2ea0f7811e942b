#pragma once

#include <string>

namespace vd {

/// Creates `path` and every missing folder above it with mode 0700, as the XDG base
/// directory rules ask for per-user folders; existing folders are left as they are.
/// Returns 0, or the errno of the step that failed.
int CreateUserFolders(const std::string& path);

/// The folder part of `path` ("/a/b" for "/a/b/c"; "/" for "/c"; "." without a slash).
std::string FolderOf(const std::string& path);

}  // namespace vd
