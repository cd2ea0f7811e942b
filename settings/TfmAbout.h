#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace vd {

/// The About window: on the first run it asks for the terms of use, later it informs.
class TfmAbout : public QDialog {
  Q_OBJECT

 public:
  TfmAbout();

  /// The maker's home page and mail address, as the two links open them.
  static constexpr const char* HomePage = "https://velvetdial.example.org";
  static constexpr const char* MailAddress = "dial@example.org";

  QLabel* Label1 = nullptr;
  QLabel* lblMail = nullptr;
  QLabel* Label3 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QPushButton* bAgree = nullptr;
  QLabel* lblWeb = nullptr;
  QPushButton* bDisagree = nullptr;

  void bAgreeClick();
  void bDisagreeClick();
  /// Pointed at, a link turns bold in the highlight colour; left, it is plain again.
  void lblWebMouseEnter(QLabel* link);
  void lblWebMouseLeave(QLabel* link);
  void lblWebClick();
  void lblMailClick();

 protected:
  void FormCreate();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceControls();
  /// A link's look: bold in the highlight colour while pointed at, else plain window text.
  void ShowLink(QLabel* link, bool pointedAt);
  QLabel* MakeLabel(const char* name, const char* caption, QPoint place, bool link);

  bool FPlaced = false;
};

}  // namespace vd
