#pragma once

#include <QDialog>
#include <QString>

#include "platform/widgets/TFont.h"

class QFontDialog;
class QPushButton;

namespace vd {

/// The font dialog of the settings window: Qt's font chooser (face, style, size, underline
/// and strike-out) with the text colour beside it, which Qt's chooser has no field for.
class TFontDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFontDialog(QWidget* parent = nullptr);

  /// Loads face, size, style and colour into the dialog.
  void SetFont(const TFont& font);
  /// The font as chosen. A face left as it was loaded keeps its requested name, even when
  /// the desktop draws it with another.
  TFont Font() const;

  QFontDialog* Chooser = nullptr;
  QPushButton* bColor = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void bColorClick();
  void ShowColor();

  TFont FLoaded;
  QString FLoadedFamily;
  TColor FColor = clBlack;
};

}  // namespace vd
