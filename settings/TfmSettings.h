#pragma once

#include "platform/widgets/TForm.h"

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace vd {

class TFontDialog;

/// The settings window, created once at start-up and shown modelessly. It keeps no copy of
/// the settings: every control acts at once on the live clock; OK saves and hides.
class TfmSettings : public TForm {
  Q_OBJECT

 public:
  TfmSettings();
  ~TfmSettings() override;

  // Controls in their designed order, named as the window binds them.
  QPushButton* Button3 = nullptr;  // "Font ..."
  QPushButton* Button4 = nullptr;  // "Color ..." of the time text
  QSlider* TrackBar1 = nullptr;    // opacity
  QSlider* TrackBar2 = nullptr;    // text size
  QComboBox* Edit1 = nullptr;      // time format
  QCheckBox* cbShadow = nullptr;
  QPushButton* bcShadow = nullptr;
  QCheckBox* cbBck = nullptr;
  QPushButton* bBCol = nullptr;
  QCheckBox* cbStartup = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button5 = nullptr;  // "About..."
  QPushButton* Button2 = nullptr;  // "Quit"
  QCheckBox* cbHidden = nullptr;
  QPushButton* Button6 = nullptr;  // "Alarms/reminders..."
  QSlider* tbShadow = nullptr;     // shadow depth
  // The captions above the sliders and beside the format box.
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  // The dialogs, shared by the buttons that need them; null until first needed.
  TFontDialog* fd1 = nullptr;
  QColorDialog* cd1 = nullptr;
  /// The font dialog, made at its first use.
  TFontDialog& FontDialog();
  /// The colour dialog, made at its first use.
  QColorDialog& ColorDialog();

  // Handlers.
  void Button3Click();
  void Button4Click();
  void TrackBar1Change();
  void TrackBar2Change();
  void tbShadowChange();
  void Edit1Change();
  void cbShadowClick();
  void bcShadowClick();
  void cbBckClick();
  void bBColClick();
  void cbStartupClick();
  void cbHiddenClick();
  void Button1Click();
  void Button5Click();
  void Button2Click();
  void Button6Click();

 protected:
  /// Fills the controls from the clock each time the window is shown.
  void FormShow() override;
  void CreateControls() override;
  /// Escape, and Enter unless a button has the focus, act as OK.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* MakeButton(const char* name, const char* caption, QRect place);
  QCheckBox* MakeCheckBox(const char* name, const char* caption, QRect place);
  QSlider* MakeSlider(const char* name, int min, int max, int tick, QRect place);
  QLabel* MakeLabel(const char* name, const char* caption, QRect place, Qt::Alignment align);
  void PlaceFitting(QWidget* control, QRect place);

  bool FPlaced = false;
};

extern TfmSettings* fmSettings;

}  // namespace vd
