#pragma once

#include <string>

#include <QLabel>
#include <QStaticText>

#include "platform/widgets/TFont.h"

namespace vd {

/// A text label that keeps its font as the program stores it and sizes itself to its text.
/// The text is laid out once per caption and font: sizing, painting and the colour key all
/// use that one layout.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);
  std::string Caption() const { return FCaption; }
  /// Sets the text and takes the size of the new text.
  void SetCaption(const std::string& caption);
  /// Sets the other label's text; in the same face it takes that label's layout and size
  /// rather than laying the text out again.
  void SetCaptionOf(const TLabel& other);
  /// Draws the text in `color` as the label shows it, its top left corner at `origin` of
  /// the painter's coordinates.
  void DrawCaption(QPainter& painter, QPointF origin, const QColor& color) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  /// While set, the text cuts its shape out of what lies beneath it instead of covering
  /// it: how text in a see-through window's key colour shows on a window with an alpha
  /// channel.
  void SetErases(bool erases);
  bool Erases() const { return FErases; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  /// Lays the caption out in the current font.
  void Layout();
  /// The whole number of pixels the text needs, and where the laid-out text starts in them.
  QSize TextSize() const;
  /// Gives the widget the font and its colour, without laying the caption out again.
  void ApplyFont();
  TFont FFont;
  std::string FCaption;
  QStaticText FText;
  // What the text covers, from the laid-out text's top left: its lines, and beyond them any
  // glyph that reaches further (stacked accents above, long descenders below).
  QRectF FTextBox;
  bool FErases = false;
};

}  // namespace vd
