// The clock window's look and shape: its colours and opacity, the shadow's place, and the
// colour key that cuts the window down to its digits (an X11 shape where there is no
// compositor, a mask otherwise).
#include "clock/TForm1.h"

#include <QImage>
#include <QPainter>

#include <vector>

#include "platform/desktop/TCompositorWatch.h"
#include "platform/desktop/X11Shape.h"
#include "settings/ClockValues.h"

namespace vd {

void TForm1::PlaceShadow() {
  lblShadow->move(Label1->x() + ShadowDepthValue, lblShadow->y());
  lblShadow->move(lblShadow->x(), Label1->y() + ShadowDepthValue);
}

// ---- appearance ----------------------------------------------------------------------------

void TForm1::SetAlphaBlendValue(int value) {
  FAlphaBlendValue = value;
  setWindowOpacity(FAlphaBlendValue / 255.0);
}

void TForm1::SetColor(TColor color) {
  FColor = color;
  update();
  ScheduleColorKey();
}

void TForm1::SetTransparentColor(bool on) {
  FTransparentColor = on;
  update();  // under a compositor the keyed background is left out of the painting
  ScheduleColorKey();
}

void TForm1::SetTransparentColorValue(TColor color) {
  FTransparentColorValue = color;
  update();
  ScheduleColorKey();
}

void TForm1::SetShadowVisible(bool visible) {
  lblShadow->setVisible(visible);
}

bool TForm1::Composited() const {
  return FNativeShape && FCompositor->Running();
}

void TForm1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const bool keyedBackground = FTransparentColor && ColorToQColor(FColor).rgb() ==
                                                        ColorToQColor(FTransparentColorValue).rgb();
  // Under a compositor the keyed background is left out, so the labels' edges blend with
  // the desktop rather than with the key colour; everywhere else it is painted and cut out.
  painter.fillRect(
      rect(), Composited() && keyedBackground ? QColor(Qt::transparent) : ColorToQColor(FColor));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  ScheduleColorKey();
}

void TForm1::ScheduleColorKey() {
  // Many changes (a settings load, a tick) collapse into one mask computation.
  if (FColorKeyPending) return;
  FColorKeyPending = true;
  QMetaObject::invokeMethod(this, &TForm1::UpdateColorKey, Qt::QueuedConnection);
}

namespace {

// The pixels of `image` that are not exactly `key`, as one rectangle per run in each row: the
// rows come in order and the runs of a row from left to right, as a region keeps them.
QRegion PixelsOtherThan(const QImage& image, QRgb key) {
  std::vector<QRect> runs;
  key |= 0xFF000000u;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width;) {
      if ((row[x] | 0xFF000000u) == key) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (row[x] | 0xFF000000u) != key) ++x;
      runs.emplace_back(start, y, x - start, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

}  // namespace

QRegion TForm1::ColorKeyMask(qreal devicePixelRatio) const {
  if (!FTransparentColor) return QRegion();
  // Paint the window as it appears, at the screen's own resolution, then keep every pixel
  // that is not exactly the key. Labels that erase on a see-through window are painted as
  // text here: the key cuts them out all the same. They are drawn as they draw themselves,
  // from the same laid-out text.
  const QSize device = (QSizeF(size()) * devicePixelRatio).toSize();
  QImage image(device, QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(ColorToQColor(FColor));
  {
    QPainter painter(&image);
    for (TLabel* label : {lblShadow, Label1}) {
      if (!label->isVisibleTo(this)) continue;
      label->DrawCaption(painter, label->pos(), label->palette().color(QPalette::WindowText));
    }
  }
  QRegion region = PixelsOtherThan(image, ColorToQColor(FTransparentColorValue).rgb());
  // An all-key window would otherwise lose its mask and show as a solid box.
  if (region.isEmpty()) region = QRegion(0, 0, 1, 1);
  return region;
}

void TForm1::UpdateColorKey() {
  FColorKeyPending = false;
  const QRgb key = ColorToQColor(FTransparentColorValue).rgb();
  const bool composited = Composited();
  // On a window with an alpha channel, text in the key colour takes away what is beneath.
  for (TLabel* label : {lblShadow, Label1})
    label->SetErases(composited && FTransparentColor &&
                     ColorToQColor(label->Font().Color).rgb() == key);
  if (!FNativeShape) {
    if (FTransparentColor)
      setMask(ColorKeyMask());
    else
      clearMask();
    return;
  }
  // The shape is set on the native window at device resolution: Qt's own mask is in
  // device-independent pixels, and at a scale other than 1 it would not fit the glyphs.
  const std::optional<QRegion> keep =
      FTransparentColor ? std::optional<QRegion>(ColorKeyMask(devicePixelRatioF())) : std::nullopt;
  // Under a compositor the pixels themselves are see-through and only the mouse needs the
  // shape (clicks on the keyed pixels reach the desktop); without one, the shape cuts.
  SetShape(TShapeKind::Bounding, composited ? std::nullopt : keep);
  SetShape(TShapeKind::Input, composited ? keep : std::nullopt);
}

void TForm1::SetShape(TShapeKind kind, const std::optional<QRegion>& region) {
  // A shape is sent only when it differs from the one the window has: every request makes
  // the X server recompute the window's clipping and tell of what it exposed.
  if (internalWinId() != FShapedWindow) {
    FShapedWindow = internalWinId();
    FShapes.clear();
  }
  const auto known = FShapes.find(kind);
  if (known != FShapes.end() && known->second == region) return;
  if (SetX11Shape(this, kind, region)) FShapes[kind] = region;
}

}  // namespace vd
