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

  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QTextEdit* Memo1 = nullptr;
  QPushButton* bAgree = nullptr;
  QPushButton* bDisagree = nullptr;

  void bAgreeClick();
  void bDisagreeClick();

 protected:
  void FormCreate();
};

}  // namespace vd
