#include "platform/desktop/ShellOpen.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace vd {

namespace {
std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void SetShellOpenHook(std::function<void(const std::string&)> hook) {
  Hook() = std::move(hook);
}

void ShellOpen(const std::string& address) {
  if (Hook()) {
    Hook()(address);
    return;
  }
  // The desktop starts its handler with the address as one argument; nothing parses it as a
  // command line. Whether a handler was found is not reported.
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace vd
