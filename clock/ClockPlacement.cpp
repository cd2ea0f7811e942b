// Where the clock window is: what the window manager did with it right after a showing, its
// place as Qt and as the X server have it, and its moves in the X server's own terms where
// the two differ.
#include "clock/TForm1.h"

#include <QMoveEvent>

#include "platform/desktop/X11WindowState.h"

namespace vd {

namespace {

// How long after a showing the window manager's placing of the window is watched.
constexpr qint64 kPlacingMs = 1500;

}  // namespace

void TForm1::moveEvent(QMoveEvent* event) {
  TForm::moveEvent(event);
  if (!event->spontaneous()) {
    // The program's own move (the screens changed meanwhile) is the new place to keep.
    if (FPlacing.isValid()) FPlacedAt = pos();
    return;
  }
  // Right after mapping, a window manager may put the window elsewhere than it asked to be,
  // or report a place that it is not at (openbox does both now and then, to the top left
  // corner); Qt would keep that place and send it along with the next resize. The clock
  // goes back to the place it was shown at, a few times at most so that a manager that
  // insists wins. Later moves by the window manager (the user moving it that way) stand,
  // and so does any move without a window manager: then nobody else places the window.
  if (FPlacing.isValid() && FPlacing.elapsed() < kPlacingMs && FPlacingRetries < 3 &&
      Place() != FPlacedAt) {
    ++FPlacingRetries;
    MoveTo(FPlacedAt);
    return;
  }
  // A window with a border of its own and no frame is moved in the X server's terms and its
  // place read from there (MoveTo, Place): Qt's idea of it, which swings with the reports of
  // the window manager (dwm reports the outer corner, X the area inside the border), is not
  // corrected, as a correction through Qt would move it by the border's width.
  if (X11BorderedOrigin(this)) return;
  // Otherwise Qt's idea of the place is checked against where the window really is. Both
  // are the corner of the window's own area, inside any border or frame: the frame's corner,
  // pos(), lies outside it by the border's width, and taking one for the other would move
  // the window by that width at every report, for ever.
  if (const auto real = X11WindowOrigin(this); real && *real != geometry().topLeft())
    move(pos() + (*real - geometry().topLeft()));
}

QPoint TForm1::Place() const {
  if (const auto outer = X11BorderedOrigin(this)) return *outer;
  return pos();
}

void TForm1::MoveTo(QPoint place) {
  // Qt asks the X server for the place of the window's area, inside its border. A window with
  // a border of its own and no frame is placed by the corner outside that border (by X itself,
  // and by dwm, which gives its windows a border so): such a window is moved in X's terms, and
  // Qt learns the place from the server's report, as from any move by the window manager.
  if (X11BorderedOrigin(this))
    X11MoveOuterCorner(this, place);
  else
    move(place);
  if (FPlacing.isValid()) FPlacedAt = place;
}

}  // namespace vd
