/*
 * Paints the indicator against the right edge, centred vertically, and draws the caption in the
 * space left of it minus the style's label spacing. The focus frame hugs the caption's text.
 * hitButton makes the whole rectangle clickable.
 */
#include "alarms/TLeftCaptionCheckBox.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace vd {

TLeftCaptionCheckBox::TLeftCaptionCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {}

void TLeftCaptionCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
  const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
  const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);

  QStyleOptionButton box = opt;
  // For example, a 120 × 20 control with a 13 × 13 indicator puts the box at x 107, y 3.
  box.rect = QRect(width() - boxWidth, (height() - boxHeight) / 2, boxWidth, boxHeight);
  p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

  QStyleOptionButton caption = opt;
  // Clamped at zero, so a control narrower than the indicator draws no caption instead of using a
  // negative width.
  caption.rect = QRect(0, 0, std::max(0, width() - boxWidth - spacing), height());
  p.drawControl(QStyle::CE_CheckBoxLabel, caption);

  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()
                     ->itemTextRect(fontMetrics(), caption.rect, Qt::AlignLeft | Qt::AlignVCenter,
                                    isEnabled(), text())
                     .adjusted(-1, 0, 1, 0)
                     .intersected(caption.rect);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool TLeftCaptionCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

}  // namespace vd
