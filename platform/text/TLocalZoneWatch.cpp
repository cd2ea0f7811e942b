#include "platform/text/TLocalZoneWatch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "platform/text/DateTime.h"

namespace vd {

TLocalZoneWatch::TLocalZoneWatch(std::string path, std::chrono::milliseconds every)
    : FPath(std::move(path)), FEvery(every), FNextLook(std::chrono::steady_clock::now() + every) {
  FSeen = Look();
  // The C library may have read the zone before this program's start was over: from here on
  // it reads the file that the watch has seen.
  ReloadLocalZone();
}

TLocalZoneWatch::TZoneIdentity TLocalZoneWatch::Look() const {
  struct stat st {};
  if (stat(FPath.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool TLocalZoneWatch::Check() {
  if (std::getenv("TZ")) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < FNextLook) return false;
  FNextLook = now + FEvery;
  const TZoneIdentity seen = Look();
  if (seen == FSeen) {
    // Back as it was after a gap: anything else that read the zone meanwhile (a tzset of a
    // library's own) found none, and the C library reads the file again only if needed.
    if (FPassing) ReloadLocalZone();
    FPassing.reset();
    return false;
  }
  // A zone file missing or empty is most often one being replaced (removed and linked anew,
  // copied over): read then, it would be no zone at all, UTC, and alarms due hours from now
  // would ring at once. The zone in force stays until a look finds a file, or finds it so at
  // the next look too.
  if ((!seen.Exists || seen.Size == 0) && FPassing != seen) {
    FPassing = seen;
    return false;
  }
  FPassing.reset();
  FSeen = seen;
  ReloadLocalZone();
  return true;
}

}  // namespace vd
