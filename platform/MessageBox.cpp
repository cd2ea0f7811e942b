#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QString>

#include "platform/TApplication.h"

namespace vd {

namespace {
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}
}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (Hook()) return Hook()({text, caption, flags});
  // No parent: a window that closes itself (a reminder) must not take the box with it.
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  box.setIcon((flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  // The clock stays above other windows; its messages must not hide behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  return IDOK;
}

void ShowMessage(const std::string& text) {
  MessageBox(text, Application ? Application->Title() : std::string("VelvetDial"), MB_OK);
}

}  // namespace vd
