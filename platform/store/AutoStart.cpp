#include "platform/store/AutoStart.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/store/TRegistry.h"
#include "platform/store/XdgFolders.h"
#include "platform/text/TrimBlanks.h"
#include "platform/text/Utf8.h"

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

// 0 when the whole file was read into `text`, else the errno of the read that failed.
int ReadAll(int fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The CR of a CR LF line end goes with the blanks.
constexpr std::string_view kEntryBlanks = " \t\r";

// Desktops turn an autostart entry off inside the file instead of deleting it:
// "Hidden=true" by the XDG autostart rules (Xfce among others), and
// "X-GNOME-Autostart-enabled=false" on GNOME, both in the [Desktop Entry] group. Keys are
// case-sensitive and a boolean is exactly "true" or "false", as desktop entries define
// them; a key given twice counts with its last value.
bool TurnedOff(std::string_view text) {
  bool inEntryGroup = false;
  bool hidden = false;
  bool gnomeDisabled = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start), kEntryBlanks);
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;  // blank lines and comments
    if (line.front() == '[') {
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals), kEntryBlanks);
    const std::string_view value = Trim(line.substr(equals + 1), kEntryBlanks);
    if (key == "Hidden")
      hidden = value == "true";
    else if (key == "X-GNOME-Autostart-enabled")
      gnomeDisabled = value == "false";
  }
  return hidden || gnomeDisabled;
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

// $XDG_CONFIG_DIRS (colon-separated, absolute paths only), or /etc/xdg.
std::vector<std::string> XdgConfigDirs() {
  std::vector<std::string> dirs;
  if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
    const std::string_view list = value;
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(':', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view dir = list.substr(start, end - start);
      if (!dir.empty() && dir.front() == '/')
        dirs.push_back(WithoutTrailingSlashes(std::string(dir)));
      start = end + 1;
    }
  }
  if (dirs.empty()) dirs.push_back("/etc/xdg");
  return dirs;
}

TAutoStartEntry::TAutoStartEntry(std::string configHome, std::vector<std::string> configDirs)
    : FEntryPath((configHome.empty() ? XdgConfigHome() : WithoutTrailingSlashes(configHome)) +
                 "/autostart/VelvetDial.desktop"),
      FConfigDirs(configDirs.empty() ? XdgConfigDirs() : std::move(configDirs)) {}

const std::string& TAutoStartEntry::EntryPath() const {
  return FEntryPath;
}

TAutoStartEntry::TState TAutoStartEntry::StateOf(const std::string& path) {
  // Non-blocking, so that a FIFO in the entry's place cannot hang the start-up.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return TState::Absent;
    throw ERegistryException(SystemError("Cannot tell whether " + path + " exists", errno));
  }
  std::string text;
  struct stat st {};
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  const bool regular = err == 0 && S_ISREG(st.st_mode);
  if (regular) err = ReadAll(fd, text);
  close(fd);
  if (err) throw ERegistryException(SystemError("Cannot read " + path, err));
  if (!regular) throw ERegistryException("Cannot read " + path + ": not a regular file");
  return TurnedOff(text) ? TState::Off : TState::On;
}

std::string TAutoStartEntry::SystemEntryPath() const {
  for (const std::string& dir : FConfigDirs) {
    const std::string path = dir + "/autostart/VelvetDial.desktop";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return path;
  }
  return {};
}

bool TAutoStartEntry::Exists() const {
  switch (StateOf(FEntryPath)) {
    case TState::On:
      return true;
    case TState::Off:
      return false;
    case TState::Absent:
      break;
  }
  const std::string system = SystemEntryPath();
  return !system.empty() && StateOf(system) == TState::On;
}

void TAutoStartEntry::Write(const std::string& exePath) const {
  // Desktop files are UTF-8 by definition; a launcher refuses a file that is not.
  if (exePath.empty() || !IsValidUtf8(exePath))
    throw ERegistryException("The program path cannot be written to " + FEntryPath +
                             ": it is empty or not UTF-8 text");
  WriteText(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=VelvetDial\n"
      "Comment=Floating desktop clock with alarms and reminders\n"
      "Exec=" +
      QuoteExecArgument(exePath) +
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n");
}

void TAutoStartEntry::WriteText(const std::string& text) const {
  // The autostart folder is often missing on a fresh account; the entry needs it.
  const std::string folder = FolderOf(FEntryPath);
  if (const int err = CreateUserFolders(folder))
    throw ERegistryException(SystemError("Cannot create the folder " + folder, err));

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
  try {
    // A desktop's own "off" is kept: deleting it could let a system-wide entry start the
    // program again, against the user's choice.
    TState own = TState::On;
    try {
      own = StateOf(FEntryPath);
    } catch (const ERegistryException&) {
      // Unreadable (a folder or pipe in its place): it still goes.
    }
    if (own == TState::Off) return false;
    const std::string system = SystemEntryPath();
    if (system.empty() || StateOf(system) != TState::On) return unlink(FEntryPath.c_str()) == 0;
    // The system-wide entry would start the program: only an entry of the user's own that
    // says so keeps it off (the XDG autostart rules read Hidden=true as "deleted").
    WriteText(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=VelvetDial\n"
        "Hidden=true\n");
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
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
