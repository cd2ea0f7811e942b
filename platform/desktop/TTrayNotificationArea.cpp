#include "platform/desktop/TTrayNotificationArea.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vd {

namespace {

// While a button is still held when its click is due, look again this often.
constexpr int kReleasePollMs = 25;

std::string TipText(const TNotifyIconData& data) {
  return std::string(data.szTip.data(), strnlen(data.szTip.data(), data.szTip.size()));
}

// One icon in the tray and the click it is about to report.
class TTrayEntry final : public QObject {
 public:
  TTrayEntry(QObject* parent, TNotifyIconWindow* window, std::uint32_t id)
      : QObject(parent), FWindow(window), FID(id), FIcon(new QSystemTrayIcon(this)) {
    FPending.setSingleShot(true);
    connect(&FPending, &QTimer::timeout, this, [this] { Deliver(); });
    connect(FIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
  }

  // Takes what the record's flags name; the rest stays as it was.
  void Apply(const TNotifyIconData& data) {
    if (data.uFlags & NIF_MESSAGE) FReports = true;
    if (data.uFlags & NIF_ICON) FIcon->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP) FIcon->setToolTip(QString::fromUtf8(TipText(data)));
  }

  void Show() { FIcon->show(); }

  // Out of the tray at once; the object itself goes later, since this may run inside one of
  // its own callbacks.
  void Retire() {
    FWindow = nullptr;
    FPending.stop();
    FIcon->hide();
    deleteLater();
  }

  TNotifyIconWindow* Window() const { return FWindow; }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger:
        // The second press of a double click: the DoubleClick that follows replaces the
        // pending click.
        if (FPending.isActive() && FPendingMessage == WM_LBUTTONUP) return;
        Queue(WM_LBUTTONUP, Qt::LeftButton,
              QGuiApplication::styleHints()->mouseDoubleClickInterval());
        break;
      case QSystemTrayIcon::DoubleClick:
        Queue(WM_LBUTTONDBLCLK, Qt::NoButton, 0);
        break;
      case QSystemTrayIcon::Context:
        Queue(WM_RBUTTONUP, Qt::RightButton, 0);
        break;
      default:  // the middle button and anything newer
        break;
    }
  }

  void Queue(std::uint32_t message, Qt::MouseButton button, int delayMs) {
    FPendingMessage = message;
    FPendingButton = button;
    FPending.start(delayMs);
  }

  void Deliver() {
    // Qt reports presses; the messages stand for releases.
    if (FPendingButton != Qt::NoButton && (QGuiApplication::mouseButtons() & FPendingButton)) {
      FPending.start(kReleasePollMs);
      return;
    }
    const std::uint32_t message = std::exchange(FPendingMessage, 0);
    if (FWindow && FReports && message != 0) FWindow->NotifyCallback(FID, message);
    // Nothing after this: the callback may have retired this entry.
  }

  TNotifyIconWindow* FWindow;
  const std::uint32_t FID;
  bool FReports = false;
  QSystemTrayIcon* FIcon;
  QTimer FPending;
  std::uint32_t FPendingMessage = 0;
  Qt::MouseButton FPendingButton = Qt::NoButton;
};

}  // namespace

class TTrayNotificationArea::TImpl {
 public:
  using TKey = std::pair<TNotifyIconWindow*, std::uint32_t>;

  TImpl(TAvailableProbe available, int pollMs)
      : FAvailable(std::move(available)), FPollMs(pollMs) {}

  ~TImpl() { delete FHost.data(); }

  bool Available() const {
    return FAvailable ? FAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
  }

  // The parent of every icon and timer: a child of the application, so nothing of Qt
  // outlives it even though the shared area itself is never destroyed.
  QObject* Host() {
    if (!FHost && qobject_cast<QApplication*>(QCoreApplication::instance()))
      FHost = new QObject(QCoreApplication::instance());
    return FHost;
  }

  TTrayEntry* Find(const TKey& key) {
    const auto it = FEntries.find(key);
    if (it == FEntries.end()) return nullptr;
    if (!it->second) {  // the application, and the icon with it, is gone
      FEntries.erase(it);
      return nullptr;
    }
    return it->second;
  }

  bool Add(const TNotifyIconData& data) {
    const TKey key{data.hWnd, data.uID};
    QObject* host = Host();
    if (!host || !data.hWnd || Find(key) || !Available()) return false;
    auto* entry = new TTrayEntry(host, data.hWnd, data.uID);
    entry->Apply(data);
    entry->Show();
    FEntries[key] = entry;
    // The tray is there; from now on it is watched, so that its going away is noticed.
    FWasAvailable = true;
    UpdatePolling();
    return true;
  }

  bool Modify(const TNotifyIconData& data) {
    TTrayEntry* entry = Find({data.hWnd, data.uID});
    if (!entry) return false;
    entry->Apply(data);
    return true;
  }

  bool Delete(const TNotifyIconData& data) {
    const TKey key{data.hWnd, data.uID};
    TTrayEntry* entry = Find(key);
    if (!entry) return false;
    FEntries.erase(key);
    entry->Retire();
    UpdatePolling();
    return true;
  }

  void Wait(TNotifyIconWindow* window) {
    if (!window || std::find(FWaiting.begin(), FWaiting.end(), window) != FWaiting.end()) return;
    QObject* host = Host();
    if (!host) return;
    if (FWaiting.empty() && FEntries.empty()) FWasAvailable = Available();
    FWaiting.push_back(window);
    UpdatePolling();
  }

  void Forget(TNotifyIconWindow* window) {
    std::erase(FWaiting, window);
    std::erase(FNotifying, window);
    for (auto it = FEntries.begin(); it != FEntries.end();) {
      if (it->first.first != window) {
        ++it;
        continue;
      }
      if (it->second) it->second->Retire();
      it = FEntries.erase(it);
    }
    UpdatePolling();
  }

 private:
  // The question runs only while someone waits or an icon is up: one every FPollMs.
  void UpdatePolling() {
    const bool wanted = !FWaiting.empty() || !FEntries.empty();
    if (!wanted) {
      if (FPoll) FPoll->stop();
      return;
    }
    QObject* host = Host();
    if (!host) return;
    if (!FPoll) {
      FPoll = new QTimer(host);
      QObject::connect(FPoll, &QTimer::timeout, FPoll, [this] { Poll(); });
    }
    if (!FPoll->isActive()) FPoll->start(FPollMs);
  }

  void Poll() {
    const bool now = Available();
    const bool before = FWasAvailable;
    FWasAvailable = now;
    if (!now && before && !FEntries.empty()) LoseEntries();
    if (now && !before && !FWaiting.empty()) {
      FNotifying.insert(FNotifying.end(), FWaiting.begin(), FWaiting.end());
      FWaiting.clear();
      // One at a time from the member list: a notice may make another window forget itself.
      while (!FNotifying.empty()) {
        TNotifyIconWindow* window = FNotifying.front();
        FNotifying.pop_front();
        window->AreaAvailable();
      }
    }
    UpdatePolling();
  }

  // The tray went away under its icons: they are gone from the desktop, and Qt must not
  // bring them back into the next tray by itself, behind their owners' backs. Each owner
  // hears of it once.
  void LoseEntries() {
    std::deque<TNotifyIconWindow*> owners;
    for (auto& [key, entry] : FEntries) {
      if (entry) entry->Retire();
      if (std::find(owners.begin(), owners.end(), key.first) == owners.end())
        owners.push_back(key.first);
    }
    FEntries.clear();
    FNotifying.insert(FNotifying.end(), owners.begin(), owners.end());
    while (!FNotifying.empty()) {
      TNotifyIconWindow* window = FNotifying.front();
      FNotifying.pop_front();
      window->AreaLost();
    }
  }

  TAvailableProbe FAvailable;
  int FPollMs;
  QPointer<QObject> FHost;
  QPointer<QTimer> FPoll;
  std::map<TKey, QPointer<TTrayEntry>> FEntries;
  std::deque<TNotifyIconWindow*> FWaiting;
  std::deque<TNotifyIconWindow*> FNotifying;
  bool FWasAvailable = false;
};

TTrayNotificationArea::TTrayNotificationArea(TAvailableProbe available, int pollMs)
    : F(std::make_unique<TImpl>(std::move(available), pollMs)) {}

TTrayNotificationArea::~TTrayNotificationArea() = default;

bool TTrayNotificationArea::Shell_NotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
  switch (message) {
    case NIM_ADD:
      return F->Add(data);
    case NIM_MODIFY:
      return F->Modify(data);
    case NIM_DELETE:
      return F->Delete(data);
    default:
      return false;
  }
}

void TTrayNotificationArea::WaitForArea(TNotifyIconWindow* window) {
  F->Wait(window);
}

void TTrayNotificationArea::ForgetWindow(TNotifyIconWindow* window) {
  F->Forget(window);
}

}  // namespace vd
