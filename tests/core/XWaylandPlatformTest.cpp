// The platform choice made before the application object exists: X11 through XWayland under
// a Wayland session, the user's own choice always first.
#include "platform/XWaylandPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "TempConfigHome.h"

namespace vd {
namespace {

using Env = std::optional<std::string>;

struct SessionCase {
  const char* Name;
  Env WaylandDisplay;
  Env SessionType;
  Env UserPlatform;
  bool Chosen;
  Env PlatformAfter;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.Name;
}

class XWaylandPlatformTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(XWaylandPlatformTest, ChoosesXcbOnlyUnderWaylandAndNeverOverTheUser) {
  const SessionCase& c = GetParam();
  test::ScopedEnv wayland("WAYLAND_DISPLAY", c.WaylandDisplay);
  test::ScopedEnv session("XDG_SESSION_TYPE", c.SessionType);
  test::ScopedEnv platform("QT_QPA_PLATFORM", c.UserPlatform);

  EXPECT_EQ(ChooseXWaylandUnderWayland(), c.Chosen);
  const char* after = std::getenv("QT_QPA_PLATFORM");
  EXPECT_EQ(after ? Env(after) : std::nullopt, c.PlatformAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, XWaylandPlatformTest,
    ::testing::Values(
        SessionCase{"X11Session", std::nullopt, "x11", std::nullopt, false, std::nullopt},
        SessionCase{"NoSessionAtAll", std::nullopt, std::nullopt, std::nullopt, false,
                    std::nullopt},
        SessionCase{"WaylandDisplay", "wayland-0", std::nullopt, std::nullopt, true, "xcb"},
        SessionCase{"WaylandSessionAndDisplay", "wayland-0", "wayland", std::nullopt, true, "xcb"},
        // Qt takes Wayland for such a session even without the variable (its default socket).
        SessionCase{"WaylandSessionType", std::nullopt, "wayland", std::nullopt, true, "xcb"},
        SessionCase{"EmptyWaylandDisplay", "", "x11", std::nullopt, false, std::nullopt},
        SessionCase{"UserChoseWayland", "wayland-0", "wayland", "wayland", false, "wayland"},
        SessionCase{"UserChoseOffscreen", "wayland-0", std::nullopt, "offscreen", false,
                    "offscreen"},
        // An empty value is no choice: Qt itself ignores it.
        SessionCase{"EmptyUserChoice", "wayland-0", std::nullopt, "", true, "xcb"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vd
