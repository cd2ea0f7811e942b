// The platform choice made before the application object exists: X11 through XWayland under
// a Wayland session, the user's own choice always first.
#include "platform/desktop/XWaylandPlatform.h"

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
  Env X11Display;
  bool Chosen;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.Name;
}

class XWaylandPlatformTest : public ::testing::TestWithParam<SessionCase> {};

// The choice goes to Qt through the arguments: the environment, which every program the
// clock starts inherits (a browser for the About window's link), stays as the session set it.
TEST_P(XWaylandPlatformTest, ChoosesXcbOnlyUnderWaylandWithAnXServerAndNeverOverTheUser) {
  const SessionCase& c = GetParam();
  test::ScopedEnv wayland("WAYLAND_DISPLAY", c.WaylandDisplay);
  test::ScopedEnv session("XDG_SESSION_TYPE", c.SessionType);
  test::ScopedEnv platform("QT_QPA_PLATFORM", c.UserPlatform);
  test::ScopedEnv display("DISPLAY", c.X11Display);

  EXPECT_EQ(ChooseXWaylandUnderWayland(), c.Chosen);
  const char* after = std::getenv("QT_QPA_PLATFORM");
  EXPECT_EQ(after ? Env(after) : std::nullopt, c.UserPlatform);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, XWaylandPlatformTest,
    ::testing::Values(
        SessionCase{"X11Session", std::nullopt, "x11", std::nullopt, ":0", false},
        SessionCase{"NoSessionAtAll", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    false},
        SessionCase{"WaylandDisplay", "wayland-0", std::nullopt, std::nullopt, ":0", true},
        SessionCase{"WaylandSessionAndDisplay", "wayland-0", "wayland", std::nullopt, ":1", true},
        // Qt takes Wayland for such a session even without the variable (its default socket).
        SessionCase{"WaylandSessionType", std::nullopt, "wayland", std::nullopt, ":0", true},
        // No XWayland to go to: the clock is a Wayland client rather than no clock at all.
        SessionCase{"WaylandWithoutXWayland", "wayland-0", "wayland", std::nullopt, std::nullopt,
                    false},
        SessionCase{"WaylandWithAnEmptyDisplay", "wayland-0", "wayland", std::nullopt, "", false},
        SessionCase{"EmptyWaylandDisplay", "", "x11", std::nullopt, ":0", false},
        SessionCase{"UserChoseWayland", "wayland-0", "wayland", "wayland", ":0", false},
        SessionCase{"UserChoseOffscreen", "wayland-0", std::nullopt, "offscreen", ":0", false},
        // An empty value is no choice: Qt itself ignores it.
        SessionCase{"EmptyUserChoice", "wayland-0", std::nullopt, "", ":0", true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vd
