/*
 * Sends each beep to a replaceable hook when one is set, otherwise to Qt's application beep; one
 * function-local static holds the hook.
 */
#include "platform/sound/MessageBeep.h"

#include <QApplication>

namespace vd {

namespace {
std::function<void(unsigned)>& Hook() {
  static std::function<void(unsigned)> hook;
  return hook;
}
}  // namespace

void SetMessageBeepHook(std::function<void(unsigned)> hook) { Hook() = std::move(hook); }

void MessageBeep(unsigned type) {
  if (Hook()) {
    Hook()(type);
    return;
  }
  QApplication::beep();
}

}  // namespace vd
