/*
 * Runs a dialog modally, or hands it to a settable hook that answers in its place.
 */
#include "platform/widgets/ModalRun.h"

#include <QDialog>

namespace vd {

namespace {
TModalHook& Hook() {
  // A function-local static is built on first use, so it exists whenever the hook is set.
  static TModalHook hook;
  return hook;
}
}  // namespace

void SetModalHook(TModalHook hook) { Hook() = std::move(hook); }

int RunModal(QDialog& dialog) {
  if (Hook()) return Hook()(dialog);
  return dialog.exec();
}

}  // namespace vd
