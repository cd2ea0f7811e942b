#include "platform/TLabel.h"

#include <QPalette>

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
