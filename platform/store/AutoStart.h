#pragma once

#include <string>
#include <vector>

namespace vd {

/// The start-at-logon entry: an XDG autostart desktop file named after the program.
///
/// It stands in for the "VelvetDial" value of the user's Run key: it exists or not,
/// and when written it starts the given executable and nothing else. A system-wide entry
/// of the same name (in $XDG_CONFIG_DIRS/autostart) counts as there unless the user's own
/// entry overrides it, as the XDG autostart rules have it.
class TAutoStartEntry {
 public:
  /// `configHome` is the XDG config folder; empty means $XDG_CONFIG_HOME or ~/.config.
  /// `configDirs` are the system-wide config folders, most important first; empty means
  /// $XDG_CONFIG_DIRS or /etc/xdg.
  explicit TAutoStartEntry(std::string configHome = {}, std::vector<std::string> configDirs = {});

  /// $configHome/autostart/VelvetDial.desktop
  const std::string& EntryPath() const;
  /// Whether the desktop starts the program at logon: the user's entry when there is one,
  /// unless a desktop turned it off (Hidden=true or X-GNOME-Autostart-enabled=false), else
  /// the system-wide one; throws ERegistryException when an entry cannot be read.
  bool Exists() const;
  /// Writes the user's entry for `exePath`, creating the autostart folder when missing;
  /// throws ERegistryException when the file cannot be written.
  void Write(const std::string& exePath) const;
  /// Turns autostart off: deletes the user's entry, or, where a system-wide entry would then
  /// start the program, leaves a turned-off entry in its place. An entry that a desktop has
  /// turned off stays as it is. False when autostart was off already or the change failed.
  bool Remove() const;

  /// `path` quoted for an Exec line by the desktop-entry rules, so that it names exactly that file.
  static std::string QuoteExecArgument(const std::string& path);

 private:
  enum class TState { Absent, On, Off };
  static TState StateOf(const std::string& path);
  /// The first system-wide entry of the same name, or empty.
  std::string SystemEntryPath() const;
  void WriteText(const std::string& text) const;

  std::string FEntryPath;
  std::vector<std::string> FConfigDirs;
};

/// $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
std::string XdgConfigHome();

}  // namespace vd
