// One clock per store: the lock and the hand-over socket in a temporary runtime folder, two
// instances in this one process (the later one on a thread of its own, as the running clock
// answers on the gui thread), and a lock left by a child process that was killed.
#include "platform/process/SingleInstance.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include "../core/TempConfigHome.h"
#include "platform/store/TRegistry.h"

namespace vd {
namespace {

using TStart = TSingleInstance::TStart;
using TLock = TSingleInstance::TLock;

class SingleInstanceTest : public ::testing::Test {
 protected:
  test::TempConfigHome home;
  test::TempEnvFolder runtime{"XDG_RUNTIME_DIR", "vd-runtime"};

  /// Start() of another instance of `storePath` on a thread of its own, while this thread's
  /// event loop lets the running instance answer. `meanwhile` runs once the thread is going.
  static TStart StartElsewhere(const std::string& storePath, int waitMs,
                               const std::function<void()>& meanwhile = {}) {
    TStart result = TStart::Alone;
    std::unique_ptr<QThread> thread(QThread::create([&] {
      TSingleInstance later(storePath);
      result = later.Start(waitMs);
    }));
    thread->start();
    if (meanwhile) meanwhile();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, waitMs + 5000));
    thread->wait();
    return result;
  }
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningOne) {
  TSingleInstance first(TRegistry::DefaultStorePath());
  int asked = 0;
  first.OnActivate = [&] { ++asked; };
  ASSERT_EQ(first.Start(0), TStart::First);
  EXPECT_TRUE(first.Listening());
  EXPECT_EQ(first.LockPath().toStdString(), TRegistry::DefaultStorePath() + ".lock");
  EXPECT_TRUE(QFileInfo::exists(first.LockPath()));
  EXPECT_TRUE(first.SocketPath().startsWith(QString::fromStdString(runtime.Path()) + "/"));

  EXPECT_EQ(StartElsewhere(TRegistry::DefaultStorePath(), 3000), TStart::HandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 1000));
  // Each later start asks again; the first stays the one.
  EXPECT_EQ(StartElsewhere(TRegistry::DefaultStorePath(), 3000), TStart::HandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 2; }, 1000));
  EXPECT_TRUE(QFileInfo::exists(first.LockPath()));
}

// Only the request line brings the clock up: another line, or a long run of bytes with no
// line end, is closed without an answer, and the socket goes on serving.
TEST_F(SingleInstanceTest, WhatIsNotTheRequestIsClosedUnanswered) {
  TSingleInstance first(TRegistry::DefaultStorePath());
  int asked = 0;
  first.OnActivate = [&] { ++asked; };
  ASSERT_EQ(first.Start(0), TStart::First);

  const auto send = [&](const std::string& bytes) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, first.SocketPath().toLocal8Bit().constData(),
                 sizeof address.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    // The clock closes its end (a reset, where it left bytes unread): no answer before that.
    std::string answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          char buffer[64];
          const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
          return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        3000));
    ::close(fd);
    return answer;
  };
  EXPECT_EQ(send("hello\n"), "");
  EXPECT_EQ(send("show"), "");  // a request cut short, then the other end closes
  EXPECT_EQ(send(std::string(200, 's')), "");
  QTest::qWait(100);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(send("show\n"), "shown\n");
  EXPECT_EQ(asked, 1);
}

TEST_F(SingleInstanceTest, AnotherStoreIsAnotherClock) {
  TSingleInstance first(TRegistry::DefaultStorePath());
  ASSERT_EQ(first.Start(0), TStart::First);
  test::TempConfigHome otherHome;
  TSingleInstance other(TRegistry::DefaultStorePath());
  EXPECT_EQ(other.Start(0), TStart::First);
  EXPECT_NE(other.LockPath(), first.LockPath());
  EXPECT_NE(other.SocketPath(), first.SocketPath());
}

TEST_F(SingleInstanceTest, TheLockGoesWithItsHolder) {
  const std::string store = TRegistry::DefaultStorePath();
  auto job = std::make_unique<TSingleInstance>(store);
  ASSERT_EQ(job->TakeLock(), TLock::Taken);
  {
    TSingleInstance clock(store);
    EXPECT_EQ(clock.TakeLock(), TLock::Held);
    // A holder that never answers (a short job on the store, not a clock) turns a start away
    // once the wait is over, rather than let a second clock run.
    EXPECT_EQ(clock.Start(300), TStart::NoAnswer);
  }
  // One that ends meanwhile lets the waiting start become the clock.
  EXPECT_EQ(StartElsewhere(store, 5000,
                           [&] {
                             QTest::qWait(300);
                             job.reset();
                           }),
            TStart::First);
  EXPECT_FALSE(QFileInfo::exists(TSingleInstance(store).LockPath()));
}

TEST_F(SingleInstanceTest, ALockLeftByAKilledProcessIsTakenOver) {
  const std::string store = TRegistry::DefaultStorePath();
  const TSingleInstance names(store);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child takes the lock and leaves a socket file that nobody listens on, as a clock
    // killed at any moment would, then waits to be killed.
    TSingleInstance holder(store);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, holder.SocketPath().toLocal8Bit().constData(),
                 sizeof address.sun_path - 1);
    const bool held = holder.TakeLock() == TLock::Taken &&
                      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (write(ready[1], held ? "y" : "n", 1) != 1 || !held) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');

  // While the child lives, its lock counts.
  {
    TSingleInstance blocked(store);
    EXPECT_EQ(blocked.Start(200), TStart::NoAnswer);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(QFileInfo::exists(names.LockPath()));
  ASSERT_TRUE(QFileInfo::exists(names.SocketPath()));

  TSingleInstance clock(store);
  int asked = 0;
  clock.OnActivate = [&] { ++asked; };
  ASSERT_EQ(clock.Start(0), TStart::First);
  EXPECT_EQ(StartElsewhere(store, 3000), TStart::HandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 1000));
}

// The lock sits beside the store: a start with another runtime folder (su, ssh -X, a cron
// shell) cannot reach the running clock, but it does not run a second one either.
TEST_F(SingleInstanceTest, AStartWithAnotherRuntimeFolderFindsTheClockOfTheStore) {
  const std::string store = TRegistry::DefaultStorePath();
  TSingleInstance first(store);
  ASSERT_EQ(first.Start(0), TStart::First);
  test::TempEnvFolder otherRuntime("VD_OTHER_RUNTIME", "vd-other-runtime");
  TSingleInstance elsewhere(store, QString::fromStdString(otherRuntime.Path()));
  EXPECT_EQ(elsewhere.Start(200), TStart::NoAnswer);
  EXPECT_EQ(elsewhere.TakeLock(), TLock::Held);
}

// Where no socket can serve (a folder that is missing, not one, open to others, not the
// user's, or a path too long for a socket), the clock runs without the hand-over but still
// alone on its store, for its whole run.
TEST_F(SingleInstanceTest, WithoutAUsableRuntimeFolderTheClockStillRunsAlone) {
  const std::string store = TRegistry::DefaultStorePath();
  const std::string notAFolder = runtime.Path() + "/file";
  test::WriteFileBytes(notAFolder, "in the way");
  const std::string open = runtime.Path() + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  std::string deep = runtime.Path();
  while (deep.size() < 120) deep += "/deep-folders";
  ASSERT_EQ(std::system(("mkdir -p -m 700 '" + deep + "'").c_str()), 0);
  chmod(deep.c_str(), 0700);
  std::vector<std::string> folders = {runtime.Path() + "/missing", notAFolder, open, deep};
  std::string foreign;
  if (geteuid() == 0) {
    // Root may give a folder away to try one that is not the user's own.
    foreign = runtime.Path() + "/foreign";
    mkdir(foreign.c_str(), 0700);
    if (chown(foreign.c_str(), 65534, 65534) == 0) folders.push_back(foreign);
  }
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    TSingleInstance first(store, QString::fromStdString(folder));
    ASSERT_EQ(first.Start(0), TStart::First);
    EXPECT_FALSE(first.Listening());
    EXPECT_FALSE(QFileInfo::exists(first.SocketPath()));
    TSingleInstance second(store, QString::fromStdString(folder));
    EXPECT_EQ(second.Start(200), TStart::NoAnswer);
    TSingleInstance usual(store);
    EXPECT_EQ(usual.Start(200), TStart::NoAnswer);
  }
}

// Without a lock that can be made (the store's folder cannot be), nobody can tell: each
// start runs as if alone, as it would without any store to share.
TEST_F(SingleInstanceTest, WithoutALockEachStartRunsAlone) {
  test::WriteFileBytes(home.Path() + "/VelvetDial", "a file where the store's folder goes");
  TSingleInstance first(TRegistry::DefaultStorePath());
  EXPECT_EQ(first.TakeLock(), TLock::Unusable);
  EXPECT_EQ(first.Start(0), TStart::Alone);
}

// A connected socket of this platform, with the running instance's address.
int Connect(const TSingleInstance& to) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, to.SocketPath().toLocal8Bit().constData(),
               sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the other end has closed the connection.
bool ClosedByTheClock(int fd) {
  char byte;
  const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Connections that say nothing are bounded in number and closed after about a second, so
// that they can neither use up the clock's descriptors nor keep a later start out.
TEST_F(SingleInstanceTest, IdleConnectionsAreBoundedAndClosed) {
  TSingleInstance first(TRegistry::DefaultStorePath());
  int asked = 0;
  first.OnActivate = [&] { ++asked; };
  ASSERT_EQ(first.Start(0), TStart::First);
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(Connect(first));
    ASSERT_GE(idle.back(), 0);
    QTest::qWait(5);  // accepted one by one
  }
  const auto closed = [&] {
    return static_cast<int>(std::count_if(idle.begin(), idle.end(), ClosedByTheClock));
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed() >= 12; }, 500))
      << "beyond the bound, connections are closed at once: " << closed() << " of 20";
  EXPECT_LT(closed(), 20) << "some wait for their line a while";
  // A later start gets through once the silent ones have gone.
  EXPECT_EQ(StartElsewhere(TRegistry::DefaultStorePath(), 5000), TStart::HandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 1000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed() == 20; }, 3000));
  for (int fd : idle) ::close(fd);
}

// At the descriptor limit a waiting connection cannot be taken; the socket must not report
// it again and again (the clock would spin at a whole core), but wait a moment each time.
TEST_F(SingleInstanceTest, AtTheDescriptorLimitTheSocketWaitsInsteadOfSpinning) {
  TSingleInstance first(TRegistry::DefaultStorePath());
  ASSERT_EQ(first.Start(0), TStart::First);
  QSocketNotifier* server = nullptr;
  for (QSocketNotifier* notifier : first.findChildren<QSocketNotifier*>()) server = notifier;
  ASSERT_NE(server, nullptr);
  struct TCount : QObject {
    int Reports = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::SockAct) ++Reports;
      return false;
    }
  } count;
  server->installEventFilter(&count);

  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit before = limit;
  std::vector<int> connections;
  {
    // Only a few descriptors more than are open now: the connections below use them up.
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      (void)entry;
      ++open;
    }
    limit.rlim_cur = static_cast<rlim_t>(open + 12);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    for (int fd; (fd = Connect(first)) >= 0;) connections.push_back(fd);
    QTest::qWait(50);  // the clock takes what it can, up to the limit
    for (int i = 0; i < 3; ++i) connections.push_back(Connect(first));  // these must wait
    count.Reports = 0;
    QTest::qWait(500);
    EXPECT_LT(count.Reports, 20) << "the socket reported waiting connections over and over";
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  for (int fd : connections)
    if (fd >= 0) ::close(fd);
  // With descriptors to spare again, the clock answers as before.
  EXPECT_EQ(StartElsewhere(TRegistry::DefaultStorePath(), 5000), TStart::HandedOver);
}

}  // namespace
}  // namespace vd
