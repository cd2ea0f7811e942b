// One clock per store: the lock and the hand-over socket in a temporary runtime folder, two
// instances in this one process (the later one on a thread of its own, as the running clock
// answers on the gui thread), and a lock left by a child process that was killed.
#include "platform/SingleInstance.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include "../core/TempConfigHome.h"
#include "platform/TRegistry.h"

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
  EXPECT_TRUE(first.LockPath().startsWith(QString::fromStdString(runtime.Path()) + "/"));
  EXPECT_TRUE(QFileInfo::exists(first.LockPath()));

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

TEST_F(SingleInstanceTest, WithoutAUsableRuntimeFolderEachStartsAlone) {
  const std::string store = TRegistry::DefaultStorePath();
  const std::string notAFolder = runtime.Path() + "/file";
  test::WriteFileBytes(notAFolder, "in the way");
  for (const std::string& folder : {runtime.Path() + "/missing", notAFolder}) {
    SCOPED_TRACE(folder);
    TSingleInstance first(store, QString::fromStdString(folder));
    TSingleInstance second(store, QString::fromStdString(folder));
    EXPECT_EQ(first.TakeLock(), TLock::Unusable);
    EXPECT_EQ(first.Start(0), TStart::Alone);
    EXPECT_EQ(second.Start(0), TStart::Alone);
  }
}

}  // namespace
}  // namespace vd
