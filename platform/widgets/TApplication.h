#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

namespace vd {

/// The program's application object: creates the long-lived windows in order, names the
/// main window, shows it unless told not to, and runs the message loop until ended.
class TApplication {
 public:
  TApplication();
  ~TApplication();

  /// When false, Run() does not show the main window.
  bool ShowMainForm = true;

  /// Creates a window owned by the application; the first one created becomes the main
  /// window once its construction (and so its create handler) has finished.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T();
    Adopt(reference);
  }
  /// Takes ownership of a window made elsewhere, as CreateForm does.
  void Adopt(QWidget* form);
  /// Takes ownership of a window without making it a candidate for the main window.
  void Own(QWidget* form) { FForms.emplace_back(form); }

  QWidget* MainForm() const { return FMainForm; }
  /// Shows the main window unless ShowMainForm is false, then runs the loop until Terminate.
  int Run();
  /// Ends the message loop (closing the main window does this).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  /// The program's title, used as the caption of plain message boxes.
  std::string Title() const { return "VelvetDial"; }
  /// Destroys the owned windows, last created first.
  void DestroyForms();

 private:
  QPointer<QWidget> FMainForm;
  std::vector<QPointer<QWidget>> FForms;
  bool FTerminated = false;
};

/// The one application object while the program runs (tests make their own).
extern TApplication* Application;

}  // namespace vd
