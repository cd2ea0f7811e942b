#pragma once

#include <vector>

#include <QRect>
#include <QSize>

class QWidget;

namespace vd {

/// The window edges a control keeps its distance to when its window changes size.
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

/// The windows were designed with a frame of 4-pixel borders and a 19-pixel caption: their
/// client area is this much smaller than the designed outer size.
inline constexpr QSize kDesignedFrame{8, 27};

/// Controls at designed places in a client area, moved or stretched by their anchors when
/// the client area changes size: anchored left and right a control widens with the window,
/// anchored right alone it moves with the right edge, and the same for top and bottom.
class TAnchoredControls {
 public:
  /// `designedClient` is the client area the places below were designed for.
  explicit TAnchoredControls(QSize designedClient);

  /// Puts `control` at `designed`. A control whose caption needs more room than designed
  /// (the desktop's font is wider than the one of the design) gets its width from its size
  /// hint when `fitCaption` is set.
  void Place(QWidget* control, QRect designed, unsigned anchors = akLeft | akTop,
             bool fitCaption = false);
  /// Keeps `field` (placed already) at least `gap` pixels right of `caption` (placed before
  /// it), its right edge where it was: a caption that grew for the desktop's font pushes
  /// the field's left edge along instead of running under it.
  void KeepRightOf(QWidget* field, QWidget* caption, int gap);
  /// How far `field`'s left edge is pushed right of its designed place by KeepRightOf.
  int Pushed(const QWidget* field) const;
  /// Places every control for a client area of `client` size.
  void Apply(QSize client) const;

 private:
  struct TPlaced {
    QWidget* Control;
    QRect Designed;
    unsigned Anchors;
    bool FitCaption;
    QWidget* Caption = nullptr;  // the control it keeps clear of, if any
    int Gap = 0;
  };
  QRect Fitted(const TPlaced& c) const;
  QSize FDesignedClient;
  std::vector<TPlaced> FControls;
};

}  // namespace vd
