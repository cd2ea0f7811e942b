#include "platform/widgets/TForm.h"

#include <QCloseEvent>

#include "platform/widgets/TApplication.h"

namespace vd {

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window) {}

void TForm::FormClose(TCloseAction&) {}
void TForm::FormShow() {}
void TForm::CreateControls() {}

void TForm::EnsureControls() {
  if (FControlsCreated) return;
  FControlsCreated = true;
  CreateControls();
}

void TForm::setVisible(bool visible) {
  // Built while still hidden, so the new controls are shown with the window.
  if (visible) EnsureControls();
  QWidget::setVisible(visible);
}

void TForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  FormClose(action);
  switch (action) {
    case TCloseAction::caNone:
      return;
    case TCloseAction::caMinimize:
      showMinimized();
      return;
    case TCloseAction::caHide:
      hide();
      break;
    case TCloseAction::caFree:
      hide();
      // Destroyed once the events already queued for it have been handled.
      deleteLater();
      break;
  }
  // Closing the main window ends the program; any other window is only hidden.
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::Show() {
  if (!isVisible()) show();
  raise();
  activateWindow();
}

void TForm::closeEvent(QCloseEvent* event) {
  // The close box and the window manager's close take the same path as Close().
  event->ignore();
  Close();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

}  // namespace vd
