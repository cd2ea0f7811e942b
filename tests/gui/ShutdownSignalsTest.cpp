#include <csignal>

#include <gtest/gtest.h>
#include <QTest>

#include "platform/process/ShutdownSignals.h"

namespace vd {
namespace {

TEST(ShutdownSignals, EachSignalReachesTheGuiThreadOnce) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int shutdowns = 0;
    int saves = 0;
    TShutdownSignals watcher([&] { ++shutdowns; }, [&] { ++saves; });
    std::raise(sig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shutdowns == 1; }, 2000)) << sig;
    QTest::qWait(50);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(saves, 0);
  }
}

// The child of a death test: two signals while the gui thread never gets to read them, as
// when it hangs on a file or waits in a box at logout. The second must end the program.
void TwoSignalsWhileTheGuiThreadIsStuck(int sig) {
  int shutdowns = 0;
  TShutdownSignals watcher([&] { ++shutdowns; }, [] {});
  std::raise(sig);
  std::raise(sig);
  std::_Exit(0);  // still here: the second signal was lost
}

TEST(ShutdownSignals, ASecondSignalEndsTheProgramEvenWhenTheGuiThreadIsStuck) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EXIT(TwoSignalsWhileTheGuiThreadIsStuck(sig), ::testing::KilledBySignal(sig), "") << sig;
  }
}

// Under nohup SIGHUP is ignored when the program starts; it must stay so.
TEST(ShutdownSignals, ASignalIgnoredAtStartStaysIgnored) {
  std::signal(SIGHUP, SIG_IGN);
  int shutdowns = 0;
  {
    TShutdownSignals watcher([&] { ++shutdowns; }, [] {});
    struct sigaction now = {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    std::raise(SIGHUP);
    QTest::qWait(50);
    EXPECT_EQ(shutdowns, 0);
  }
  struct sigaction after = {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "the inherited action is put back";
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace vd
