#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <sys/types.h>

namespace vd {

/// Follows a change of the system's time zone while the program runs. A new zone arrives as
/// another file at /etc/localtime: the time-date service points the link at another zone, a
/// container or a test binds a zone over it. Nothing tells a program so (a bind mount sends
/// no file notification at all), and the C library never looks again by itself; so the file
/// is looked at now and then, which costs one stat call.
class TLocalZoneWatch {
 public:
  /// `path` is the system's zone file; it is looked at no more often than `every`.
  explicit TLocalZoneWatch(std::string path = "/etc/localtime",
                           std::chrono::milliseconds every = std::chrono::seconds(1));

  /// Looks at the zone file, unless it did so less than `every` ago. When it is another file
  /// now, or was changed, the local zone is read afresh (ReloadLocalZone) and the answer is
  /// true; a file found missing or empty counts only when the next look finds it so too. A TZ set
  /// in the environment names the zone by itself: then nothing is looked at.
  bool Check();

 private:
  // What tells one zone file from another, through the link that usually leads to it: a
  // link pointed elsewhere leads to another file, a zone updated in place has a new time.
  struct TZoneIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long MTimeNs = 0;
    bool operator==(const TZoneIdentity&) const = default;
  };
  TZoneIdentity Look() const;

  std::string FPath;
  std::chrono::milliseconds FEvery;
  std::chrono::steady_clock::time_point FNextLook;
  TZoneIdentity FSeen;
  // A missing or empty zone file seen at the last look, waited for one more look.
  std::optional<TZoneIdentity> FPassing;
};

}  // namespace vd
