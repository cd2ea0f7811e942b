#pragma once

// Seams shared by the gui tests: a temporary per-user config folder, a fixed clock,
// answered message boxes and modal dialogs, and a notification area that records requests.

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>

#include "../core/TempConfigHome.h"
#include "platform/desktop/NotificationArea.h"
#include "platform/store/TRegistry.h"
#include "platform/text/DateTime.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/ModalRun.h"
#include "settings/SettingsStore.h"

namespace vd::test {

/// Records every message box and answers OK.
class MessageRecorder {
 public:
  MessageRecorder() {
    SetMessageBoxHook([this](const TMessageBoxRequest& r) {
      Boxes.push_back(r);
      return IDOK;
    });
  }
  ~MessageRecorder() { SetMessageBoxHook({}); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& b : Boxes) texts.push_back(b.Text);
    return texts;
  }
  /// The first line of each text: a message's own words, without what was at fault
  /// beneath them.
  std::vector<std::string> Headlines() const {
    std::vector<std::string> lines;
    for (const auto& b : Boxes) lines.push_back(b.Text.substr(0, b.Text.find('\n')));
    return lines;
  }
  /// What a message says was at fault, beneath its own words (empty when nothing).
  static std::string Detail(const std::string& text) {
    const auto gap = text.find("\n\n");
    return gap == std::string::npos ? std::string() : text.substr(gap + 2);
  }
  std::vector<TMessageBoxRequest> Boxes;
};

/// Answers modal dialogs with a function of the test's choosing (default: accept).
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<int(QDialog&)> answer = [](QDialog& d) {
    d.accept();
    return int(QDialog::Accepted);
  }) {
    SetModalHook([this, answer](QDialog& d) {
      ++Runs;
      return answer(d);
    });
  }
  ~ModalAnswer() { SetModalHook({}); }
  int Runs = 0;
};

/// A clock the test sets by hand.
class FixedClock {
 public:
  explicit FixedClock(TDateTime now) : Value(now) {
    SetClock([this] { return Value; });
  }
  ~FixedClock() { SetClock({}); }
  TDateTime Value;
};

/// A notification area that records requests and refuses the messages it is told to.
class FakeNotificationArea : public TNotificationArea {
 public:
  struct Request {
    std::uint32_t message;
    TNotifyIconData data;
  };

  bool Shell_NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override {
    requests.push_back({message, data});
    return refused.count(message) == 0;
  }
  void WaitForArea(TNotifyIconWindow* window) override { waiting.push_back(window); }
  void ForgetWindow(TNotifyIconWindow* window) override { forgotten.push_back(window); }

  std::vector<std::uint32_t> Messages() const {
    std::vector<std::uint32_t> result;
    for (const auto& r : requests) result.push_back(r.message);
    return result;
  }
  std::string Tip(std::size_t request) const { return requests.at(request).data.szTip.data(); }

  std::vector<Request> requests;
  std::set<std::uint32_t> refused;
  std::vector<TNotifyIconWindow*> waiting;
  std::vector<TNotifyIconWindow*> forgotten;
};

/// A settings key holding the clock's designed values, as a first save would write them.
inline void WriteDesignedSettings() {
  TRegistry store;
  store.OpenKey(SettingsKey, true);
  store.WriteString("TimeFormat", "hh:mm:ss");
  store.WriteInteger("WinLeft", 0);
  store.WriteInteger("WinTop", 0);
  store.WriteString("Font", "Verdana");
  store.WriteInteger("FontSize", 16);
  store.WriteInteger("FontColor", 0x800000);
  store.WriteInteger("FontStyle", 3);
  store.WriteInteger("Alpha", 128);
  store.WriteInteger("BackColor", 0);
  store.WriteBool("Background", false);
  store.WriteBool("Shadow", true);
  store.WriteInteger("ShadowColor", 0xC0C0C0);
  store.WriteBool("Hidden", false);
  store.WriteInteger("ShadowDepth", 2);
}

/// A table case's name as a test name: letters and digits kept, anything else '_'.
inline std::string CaseName(const char* name) {
  std::string text = name;
  for (char& ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return text;
}

/// Whether a library whose path contains `name` is loaded into this test's process (each test
/// runs in a process of its own).
inline bool IsLoaded(const char* name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

/// Runs deferred deletions and queued calls.
inline void ProcessEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace vd::test
