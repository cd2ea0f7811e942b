#include "platform/process/ShutdownSignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace vd {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only write to a pipe; the gui thread reads the other end.
int gSignalPipe[2] = {-1, -1};
// Signals taken since the handlers were installed. Lock-free, so safe in a handler on any
// thread.
std::atomic<int> gSignalsTaken{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int sig) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  if (gSignalsTaken.fetch_add(1) >= 1) {
    // A second signal ends the program here and now, even when the gui thread is stuck and
    // never reads the pipe (a file that does not answer, a box nobody clicks at logout):
    // the default action, raised again once this handler returns. Both calls are
    // async-signal-safe.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
  } else {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TShutdownSignals::TShutdownSignals(std::function<void()> onShutdown,
                                   std::function<void()> onSaveRequest, QObject* parent)
    : QObject(parent),
      FOnShutdown(std::move(onShutdown)),
      FOnSaveRequest(std::move(onSaveRequest)) {
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  FNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] {
    // One wake-up can carry several signals: each byte is one.
    char buffer[16];
    ssize_t n = 0;
    while ((n = ::read(gSignalPipe[0], buffer, sizeof buffer)) > 0)
      for (ssize_t i = 0; i < n; ++i) Deliver();
  });
  gSignalsTaken = 0;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction inherited = {};
    sigaction(kSignals[i], nullptr, &inherited);
    FInherited[i] = inherited;
    // A signal that was ignored when the program started stays ignored: under nohup the
    // user asked for the program to outlive the terminal.
    if (inherited.sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }

  // The session manager asks the program to keep its data before a logout (which the user
  // may still cancel) and at checkpoints: save, but do not end here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
      if (FOnSaveRequest) FOnSaveRequest();
    });
  }
}

TShutdownSignals::~TShutdownSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &FInherited[i], nullptr);
}

void TShutdownSignals::Deliver() {
  // A second signal while the first close still runs (say, waiting in a message box that
  // nobody will answer at logout) ends the program without closing twice.
  if (FDelivered) {
    QCoreApplication::exit(0);
    return;
  }
  FDelivered = true;
  if (FOnShutdown) FOnShutdown();
}

}  // namespace vd
