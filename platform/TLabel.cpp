#include "platform/TLabel.h"

#include <cmath>

#include <QPainter>
#include <QPalette>

namespace vd {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Captions are plain text, never markup from a format the user typed.
  setTextFormat(Qt::PlainText);
  FText.setTextFormat(Qt::PlainText);
  // Laid out at its first caption or font: a new label's font is seldom the one it shows,
  // and laying out even an empty caption loads that font's files for the rest of the run.
  ApplyFont();
}

void TLabel::Layout() {
  FText.setText(QString::fromStdString(FCaption));
  FText.prepare(QTransform(), font());
}

void TLabel::ApplyFont() {
  setFont(FFont.ToQFont());
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(FFont.Color));
  setPalette(pal);
}

void TLabel::SetFont(const TFont& font) {
  FFont = font;
  ApplyFont();
  Layout();
  adjustSize();
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  setText(QString::fromStdString(caption));
  Layout();
  adjustSize();
}

void TLabel::SetCaptionOf(const TLabel& other) {
  if (other.FCaption == FCaption) return;
  if (other.font() != font()) {
    SetCaption(other.FCaption);
    return;
  }
  FCaption = other.FCaption;
  setText(other.text());
  FText = other.FText;  // shared: the glyphs are placed alike whatever the colour
  adjustSize();
}

QSize TLabel::sizeHint() const {
  const QSizeF text = FText.size();
  const QMargins m = contentsMargins();
  return QSize(static_cast<int>(std::ceil(text.width())) + m.left() + m.right(),
               static_cast<int>(std::ceil(text.height())) + m.top() + m.bottom());
}

void TLabel::DrawCaption(QPainter& painter, QPointF origin, const QColor& color) const {
  // Left aligned and centred vertically in the contents, as the label places its text.
  const QRect r = contentsRect();
  const QPointF at(r.left(), r.top() + (r.height() - FText.size().height()) / 2);
  painter.setFont(font());
  painter.setPen(color);
  painter.drawStaticText(origin + at, FText);
}

void TLabel::SetErases(bool erases) {
  if (erases == FErases) return;
  FErases = erases;
  update();
}

void TLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FErases) {
    DrawCaption(painter, QPointF(), palette().color(QPalette::WindowText));
    return;
  }
  // The text taking away what is beneath it, edges blended.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  DrawCaption(painter, QPointF(), Qt::black);
}

}  // namespace vd
