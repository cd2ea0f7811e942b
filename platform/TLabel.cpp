#include "platform/TLabel.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace vd {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Captions are plain text, never markup from a format the user typed.
  setTextFormat(Qt::PlainText);
  SetFont(FFont);
}

void TLabel::SetFont(const TFont& font) {
  FFont = font;
  setFont(FFont.ToQFont());
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(FFont.Color));
  setPalette(pal);
  adjustSize();
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  setText(QString::fromStdString(caption));
  adjustSize();
}

}  // namespace vd

namespace vd {

void TLabel::SetErases(bool erases) {
  if (erases == FErases) return;
  FErases = erases;
  update();
}

void TLabel::paintEvent(QPaintEvent* event) {
  if (!FErases) {
    QLabel::paintEvent(event);
    return;
  }
  // The text as QLabel draws plain text, but taking away what is beneath it, edges blended.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  QPalette opaque = palette();
  opaque.setColor(QPalette::WindowText, Qt::black);
  style()->drawItemText(&painter, contentsRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), opaque,
                        isEnabled(), text(), QPalette::WindowText);
}

}  // namespace vd
