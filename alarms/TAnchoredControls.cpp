/*
 * Records each control with its designed rectangle and rebuilds every rectangle from that design
 * on each Apply, so repeated resizing never drifts. Fitted widens a control for its caption and
 * pushes a field right of its caption. Apply then moves or stretches the rectangle by the client
 * size's difference from the design.
 */
#include "alarms/TAnchoredControls.h"

#include <algorithm>

#include <QWidget>

namespace vd {

TAnchoredControls::TAnchoredControls(QSize designedClient) : FDesignedClient(designedClient) {}

void TAnchoredControls::Place(QWidget* control, QRect designed, unsigned anchors, bool fitCaption) {
  FControls.push_back({control, designed, anchors, fitCaption});
  control->setGeometry(designed);
}

void TAnchoredControls::KeepRightOf(QWidget* field, QWidget* caption, int gap) {
  for (TPlaced& c : FControls) {
    if (c.Control != field) continue;
    c.Caption = caption;
    c.Gap = gap;
  }
}

QRect TAnchoredControls::Fitted(const TPlaced& c) const {
  QRect r = c.Designed;
  // A fitted width is never narrower than the designed width.
  if (c.FitCaption) r.setWidth(std::max(r.width(), c.Control->sizeHint().width()));
  if (c.Caption) {
    for (const TPlaced& caption : FControls) {
      if (caption.Control != c.Caption) continue;
      // The caption's own fitted rectangle is used, so a caption that grew pushes the field.
      // right() is left + width - 1: a caption ending at 59 with a gap of 4 puts the field's left
      // edge at 64 or more.
      r.setLeft(std::max(r.left(), Fitted(caption).right() + 1 + c.Gap));
    }
  }
  return r;
}

int TAnchoredControls::Pushed(const QWidget* field) const {
  for (const TPlaced& c : FControls)
    if (c.Control == field) return Fitted(c).left() - c.Designed.left();
  return 0;
}

void TAnchoredControls::Apply(QSize client) const {
  const int dx = client.width() - FDesignedClient.width();
  const int dy = client.height() - FDesignedClient.height();
  for (const TPlaced& c : FControls) {
    QRect r = Fitted(c);
    if (c.Anchors & akRight) {
      if (c.Anchors & akLeft)
        r.setWidth(std::max(0, r.width() + dx));
      else
        r.moveLeft(r.left() + dx);
    }
    if (c.Anchors & akBottom) {
      if (c.Anchors & akTop)
        r.setHeight(std::max(0, r.height() + dy));
      else
        r.moveTop(r.top() + dy);
    }
    c.Control->setGeometry(r);
  }
}

}  // namespace vd
