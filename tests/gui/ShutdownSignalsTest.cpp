#include <csignal>

#include <QTest>
#include <gtest/gtest.h>

#include "platform/ShutdownSignals.h"

namespace vd {
namespace {

TEST(ShutdownSignals, EachSignalReachesTheGuiThreadAndOnlyTheFirstCloses) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int shutdowns = 0;
    int saves = 0;
    TShutdownSignals watcher([&] { ++shutdowns; }, [&] { ++saves; });
    std::raise(sig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shutdowns == 1; }, 2000)) << sig;
    // A second signal while the first close runs does not close again.
    std::raise(sig);
    QTest::qWait(50);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(saves, 0);
  }
}

}  // namespace
}  // namespace vd
