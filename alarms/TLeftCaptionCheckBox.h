#pragma once

#include <QCheckBox>

namespace vd {

/// A check box with its caption to the left of the box, as a label in front of a field
/// reads. Laying it out right to left would do the same but turn "Caption:" into ":Caption".
class TLeftCaptionCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TLeftCaptionCheckBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  /// The whole control answers a click, the caption as much as the box.
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace vd
