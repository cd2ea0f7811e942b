#pragma once

#include <string>

#include <QLabel>

#include "platform/TFont.h"

namespace vd {

/// A text label that keeps its font as the program stores it and sizes itself to its text.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent = nullptr);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);
  std::string Caption() const { return FCaption; }
  /// Sets the text and takes the size of the new text.
  void SetCaption(const std::string& caption);
  /// While set, the text cuts its shape out of what lies beneath it instead of covering
  /// it: how text in a see-through window's key colour shows on a window with an alpha
  /// channel.
  void SetErases(bool erases);
  bool Erases() const { return FErases; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TFont FFont;
  std::string FCaption;
  bool FErases = false;
};

}  // namespace vd
