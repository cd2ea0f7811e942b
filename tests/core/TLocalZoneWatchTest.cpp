#include "platform/text/TLocalZoneWatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TempConfigHome.h"

namespace vd {
namespace {

using test::ScopedEnv;
using test::TempEnvFolder;
using test::WriteFileBytes;
namespace fs = std::filesystem;

// A folder standing in for /etc and the zone database: two zone files and the system's zone
// file, a link to the first, as Debian sets it up.
class ZoneFolder {
 public:
  ZoneFolder() {
    WriteFileBytes(Zone("Berlin"), "TZif Berlin");
    WriteFileBytes(Zone("Kathmandu"), "TZif Kathmandu");
    fs::create_symlink(Zone("Berlin"), Localtime());
  }
  std::string Zone(const std::string& name) const { return folder.Path() + "/" + name; }
  std::string Localtime() const { return folder.Path() + "/localtime"; }
  // Puts `make` at a new name, then renames it over the zone file, as the time-date
  // service and package scripts do (the file is never missing in between).
  void ReplaceWith(const std::function<void(const std::string&)>& make) const {
    const std::string fresh = Localtime() + ".new";
    make(fresh);
    fs::rename(fresh, Localtime());
  }

 private:
  TempEnvFolder folder{"VD_ZONE_FOLDER", "vd-zone"};
};

struct ZoneChange {
  const char* name;
  std::function<void(const ZoneFolder&)> change;
};

class ZoneChangeTest : public ::testing::TestWithParam<ZoneChange> {
 protected:
  ScopedEnv noTz{"TZ", std::nullopt};
};

TEST_P(ZoneChangeTest, IsSeenOnceAtTheNextLook) {
  ZoneFolder zones;
  TLocalZoneWatch watch(zones.Localtime(), std::chrono::milliseconds(0));
  EXPECT_FALSE(watch.Check()) << "nothing changed yet";
  GetParam().change(zones);
  EXPECT_TRUE(watch.Check());
  EXPECT_FALSE(watch.Check()) << "the same change is seen once";
}

const ZoneChange kZoneChanges[] = {
    {"link pointed at another zone",
     [](const ZoneFolder& z) {
       z.ReplaceWith([&](const std::string& f) { fs::create_symlink(z.Zone("Kathmandu"), f); });
     }},
    {"link's zone file replaced",
     [](const ZoneFolder& z) {
       WriteFileBytes(z.Zone("Berlin.new"), "TZif Berlin, new rules");
       fs::rename(z.Zone("Berlin.new"), z.Zone("Berlin"));
     }},
    {"link replaced by a copy of another zone",
     [](const ZoneFolder& z) {
       z.ReplaceWith([&](const std::string& f) { fs::copy_file(z.Zone("Kathmandu"), f); });
     }},
    {"zone file rewritten in place",
     [](const ZoneFolder& z) { WriteFileBytes(z.Zone("Berlin"), "TZif Kathmandu"); }},
};

std::string CaseName(const ::testing::TestParamInfo<ZoneChange>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Ways, ZoneChangeTest, ::testing::ValuesIn(kZoneChanges), CaseName);

// A zone file missing or empty at one look is taken for one being replaced: the zone in
// force stays, unless the next look finds it so too.
TEST(TLocalZoneWatch, AZoneFileMissingOrEmptyAtOneLookIsOneBeingReplaced) {
  ScopedEnv noTz("TZ", std::nullopt);
  ZoneFolder zones;
  TLocalZoneWatch watch(zones.Localtime(), std::chrono::milliseconds(0));
  // Removed and linked to the same zone again between two looks: nothing changed.
  fs::remove(zones.Localtime());
  EXPECT_FALSE(watch.Check()) << "read while it was being replaced";
  fs::create_symlink(zones.Zone("Berlin"), zones.Localtime());
  EXPECT_FALSE(watch.Check());
  // Removed and linked to another zone: the new one counts.
  fs::remove(zones.Localtime());
  EXPECT_FALSE(watch.Check());
  fs::create_symlink(zones.Zone("Kathmandu"), zones.Localtime());
  EXPECT_TRUE(watch.Check());
  // Copied over: emptied first, then written.
  zones.ReplaceWith([&](const std::string& f) { WriteFileBytes(f, ""); });
  EXPECT_FALSE(watch.Check()) << "read while it was empty";
  WriteFileBytes(zones.Localtime(), "TZif a copy of Berlin");
  EXPECT_TRUE(watch.Check());
  // Gone for good: it counts at the second look, once.
  fs::remove(zones.Localtime());
  EXPECT_FALSE(watch.Check());
  EXPECT_TRUE(watch.Check());
  EXPECT_FALSE(watch.Check());
  // And a file that comes back is a change too.
  fs::create_symlink(zones.Zone("Kathmandu"), zones.Localtime());
  EXPECT_TRUE(watch.Check());
}

// TZ names the zone by itself (the C library then never reads the zone file), and the file
// is looked at no more often than asked.
TEST(TLocalZoneWatch, NothingIsLookedAtUnderTzOrBeforeItsTime) {
  ZoneFolder zones;
  {
    ScopedEnv tz("TZ", "Europe/Berlin");
    TLocalZoneWatch watch(zones.Localtime(), std::chrono::milliseconds(0));
    fs::remove(zones.Localtime());
    EXPECT_FALSE(watch.Check());
  }
  fs::create_symlink(zones.Zone("Berlin"), zones.Localtime());
  ScopedEnv noTz("TZ", std::nullopt);
  TLocalZoneWatch watch(zones.Localtime(), std::chrono::hours(1));
  fs::remove(zones.Localtime());
  EXPECT_FALSE(watch.Check());
}

}  // namespace
}  // namespace vd
