#pragma once

#include <QObject>

class QWidget;

namespace vd {

/// Opens the program's other windows as transients of one window that floats above all
/// others (the clock): window managers stack a window's transients above it, in its layer,
/// and float them with it where they tile, so a settings window or a reminder never opens
/// beneath the window it belongs to. A window with a parent widget is already a transient of
/// that parent's window (a dialog of the settings window is one of the settings window);
/// menus, tooltips and windows that bypass the window manager are left alone.
class TTransientWindows : public QObject {
  Q_OBJECT

 public:
  /// Watches every window the program shows from now on; `owner` owns the watch.
  explicit TTransientWindows(QWidget* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Whether `widget` is one of the windows kept above the owner.
  bool Follows(const QWidget* widget) const;

  QWidget* FOwner;
};

}  // namespace vd
