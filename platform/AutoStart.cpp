#include "platform/AutoStart.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/TRegistry.h"
#include "platform/Utf8.h"
#include "platform/XdgFolders.h"

namespace vd {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}


std::string SystemError(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string XdgConfigHome() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return WithoutTrailingSlashes(config);
  return WithoutTrailingSlashes(HomeFolder()) + "/.config";
}

TAutoStartEntry::TAutoStartEntry(std::string configHome)
    : FEntryPath((configHome.empty() ? XdgConfigHome() : WithoutTrailingSlashes(configHome)) +
                 "/autostart/VelvetDial.desktop") {}

const std::string& TAutoStartEntry::EntryPath() const {
  return FEntryPath;
}

bool TAutoStartEntry::Exists() const {
  struct stat st {};
  if (stat(FEntryPath.c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw ERegistryException(SystemError("Cannot tell whether " + FEntryPath + " exists", errno));
}

void TAutoStartEntry::Write(const std::string& exePath) const {
  // Desktop files are UTF-8 by definition; a launcher refuses a file that is not.
  if (exePath.empty() || !IsValidUtf8(exePath))
    throw ERegistryException("The program path cannot be written to " + FEntryPath +
                             ": it is empty or not UTF-8 text");
  // The autostart folder is often missing on a fresh account; the entry needs it.
  const std::string folder = FolderOf(FEntryPath);
  if (const int err = CreateUserFolders(folder))
    throw ERegistryException(SystemError("Cannot create the folder " + folder, err));

  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=VelvetDial\n"
      "Comment=Floating desktop clock with alarms and reminders\n"
      "Exec=" +
      QuoteExecArgument(exePath) +
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";

  // A dot name without the .desktop ending, so a session reading the folder meanwhile
  // never sees a half-written entry; the rename then swaps it in whole.
  std::string temp = folder + "/.VelvetDial.desktop.XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw ERegistryException(SystemError("Cannot write " + FEntryPath, errno));
  bool written = WriteAll(fd, text) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && written) written = false, err = errno;
  if (written && rename(temp.c_str(), FEntryPath.c_str()) != 0) written = false, err = errno;
  if (!written) {
    unlink(temp.c_str());
    throw ERegistryException(SystemError("Cannot write " + FEntryPath, err));
  }
}

bool TAutoStartEntry::Remove() const {
  return unlink(FEntryPath.c_str()) == 0;
}

std::string TAutoStartEntry::QuoteExecArgument(const std::string& path) {
  // First the quoting of the Exec command line: one double-quoted argument, with the four
  // characters that stay special inside double quotes escaped, and % doubled because a
  // launcher expands field codes everywhere in the line.
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';

  // Then the escaping of any string value in the file, which a launcher undoes first.
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

}  // namespace vd
