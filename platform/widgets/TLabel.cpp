#include "platform/widgets/TLabel.h"

#include <cmath>

#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>

namespace vd {

namespace {

// The lines of `text` as a static text lays them out from (0, 0), united with the glyphs'
// own outlines: a font's line height (its ascent and descent) does not bound every glyph.
QRectF TextBox(const QString& text, const QFont& font, QSizeF lines) {
  QRectF box(QPointF(0, 0), lines);
  QTextLayout layout(text, font);
  layout.beginLayout();
  qreal top = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);  // one line per line of the text, as the static text has them
    line.setPosition(QPointF(0, top));
    top += line.height();
    if (line.leading() < 0) top += std::ceil(line.leading());
  }
  layout.endLayout();
  // Each glyph's outline where it stands (a run's own rectangle is its part of the line).
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
      box |= font.boundingRect(glyphs[i]).translated(positions[i]);
  }
  return box;
}

}  // namespace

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
  const QString text = QString::fromStdString(FCaption);
  FText.setText(text);
  FText.prepare(QTransform(), font());
  FTextBox = TextBox(text, font(), FText.size());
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
  FTextBox = other.FTextBox;
  adjustSize();
}

QSize TLabel::TextSize() const {
  return QSize(static_cast<int>(std::ceil(FTextBox.right()) - std::floor(FTextBox.left())),
               static_cast<int>(std::ceil(FTextBox.bottom()) - std::floor(FTextBox.top())));
}

QSize TLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  return TextSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TLabel::DrawCaption(QPainter& painter, QPointF origin, const QColor& color) const {
  // Left aligned and centred vertically in the contents, as the label places its text; a
  // glyph reaching left of or above the lines moves the text right or down by as much.
  const QRect r = contentsRect();
  const QPointF at(r.left() - std::floor(FTextBox.left()),
                   r.top() + (r.height() - FTextBox.height()) / 2 - FTextBox.top());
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
