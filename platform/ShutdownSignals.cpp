#include "platform/ShutdownSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace vd {

namespace {

// A signal handler may only write to a pipe; the gui thread reads the other end.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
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
    char buffer[16];
    while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    Deliver();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);

  // The session manager asks the program to keep its data before a logout (which the user
  // may still cancel) and at checkpoints: save, but do not end here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
      if (FOnSaveRequest) FOnSaveRequest();
    });
  }
}

TShutdownSignals::~TShutdownSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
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
