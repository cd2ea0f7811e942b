#pragma once

#include <QWidget>

namespace vd {

/// A tool window's frame: a small title bar with a close box only, no minimise or maximise
/// button (window managers otherwise add both to any window that does not say).
inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

/// What happens to a window after its close handler ran.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

/// A top-level window with the framework's close semantics: Close() runs FormClose,
/// then hides the window, frees it, or (for the main window) ends the program.
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  /// Runs the close handler with caHide and carries out the action it leaves.
  void Close();
  /// Shows the window, or brings it to the front when it is shown already.
  void Show();
  /// Builds the window's controls if they are not built yet. A window that most runs never
  /// open builds them at its first showing rather than at start-up, which keeps the memory
  /// and the start-up time of the clock that runs all day down; code that needs the
  /// controls of a window not yet shown calls this first.
  void EnsureControls();
  void setVisible(bool visible) override;

 protected:
  /// The close handler; `action` starts as caHide.
  virtual void FormClose(TCloseAction& action);
  /// Runs each time the window goes from hidden to shown.
  virtual void FormShow();
  /// Builds the controls: once, at the first showing or the first EnsureControls.
  virtual void CreateControls();

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool FControlsCreated = false;
};

}  // namespace vd
