#include "platform/widgets/TApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

namespace vd {

TApplication* Application = nullptr;

TApplication::TApplication() {
  // Hidden windows (the clock in the tray, closed dialogs) must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Adopt(QWidget* form) {
  FForms.emplace_back(form);
  if (!FMainForm) FMainForm = form;
}

int TApplication::Run() {
  if (FTerminated) return 0;
  if (ShowMainForm && FMainForm) FMainForm->show();
  // Showing can already end the program (the first showing refuses to run).
  if (FTerminated) return 0;
  return QCoreApplication::exec();
}

void TApplication::Terminate() {
  FTerminated = true;
  // Only a running loop is told to end: told with none running, Qt would keep the request
  // and end the next loop, a modal box's say, the moment it starts. Run() sees FTerminated.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TApplication::DestroyForms() {
  while (!FForms.empty()) {
    QPointer<QWidget> form = FForms.back();
    FForms.pop_back();
    delete form.data();
  }
  FMainForm = nullptr;
}

}  // namespace vd
