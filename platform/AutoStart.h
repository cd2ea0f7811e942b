#pragma once

#include <string>

namespace vd {

/// The start-at-logon entry: an XDG autostart desktop file named after the program.
///
/// It stands in for the "VelvetDial" value of the user's Run key: it exists or not,
/// and when written it starts the given executable and nothing else.
class TAutoStartEntry {
 public:
  /// `configHome` is the XDG config folder; empty means $XDG_CONFIG_HOME or ~/.config.
  explicit TAutoStartEntry(std::string configHome = {});

  /// $configHome/autostart/VelvetDial.desktop
  const std::string& EntryPath() const;
  /// Whether the entry file is there and no desktop has turned it off (Hidden=true or
  /// X-GNOME-Autostart-enabled=false); throws ERegistryException when it cannot be read.
  bool Exists() const;
  /// Writes the entry for `exePath`, creating the autostart folder when missing;
  /// throws ERegistryException when the file cannot be written.
  void Write(const std::string& exePath) const;
  /// Removes the entry; false when there was none or it could not be removed.
  bool Remove() const;

  /// `path` quoted for an Exec line by the desktop-entry rules, so that it names exactly that file.
  static std::string QuoteExecArgument(const std::string& path);

 private:
  std::string FEntryPath;
};

/// $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
std::string XdgConfigHome();

}  // namespace vd
