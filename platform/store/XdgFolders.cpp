#include "platform/store/XdgFolders.h"

#include <sys/stat.h>

#include <cerrno>

namespace vd {

int CreateUserFolders(const std::string& path) {
  if (path.empty()) return ENOENT;
  // Walk down from the top so each missing level gets 0700 rather than the umask's choice.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (part.back() == '/') continue;
    if (mkdir(part.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (stat(part.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace vd
