#pragma once

#include <QObject>

class QScreen;
class QWidget;

namespace vd {

/// Keeps a top-level window within reach when screens come, go or change: the window is
/// checked each time it is shown and, while it is visible, at each change of the screens.
/// Nothing else runs the check (no timer).
class TScreenWatch : public QObject {
  Q_OBJECT

 public:
  /// Watches `window`, which owns the watch. With `designedPlace` the first showing is at a
  /// place the program chose (designed or centred), so the window is then brought wholly
  /// onto a screen, or with its top-left corner on one when it is larger.
  explicit TScreenWatch(QWidget* window, bool designedPlace = false);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QScreen* screen);
  void ScreensChanged();
  void Shown();

  QWidget* FWindow;
  bool FDesignedPlace;
  bool FShownBefore = false;
  // The window manager frames a window only once it is mapped, which can push a window that
  // fitted whole without its frame over an edge: it is checked again until seen whole.
  bool FAwaitingFrame = false;
};

}  // namespace vd
