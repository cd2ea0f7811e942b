#include "settings/TfmSettings.h"

#include <algorithm>
#include <iterator>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "alarms/TfmAlarms.h"
#include "clock/TForm1.h"
#include "platform/desktop/CentreOnScreen.h"
#include "platform/desktop/TScreenWatch.h"
#include "platform/widgets/ModalRun.h"
#include "settings/ClockValues.h"
#include "settings/OpacityScale.h"
#include "settings/RunColorDialog.h"
#include "settings/TFontDialog.h"

namespace vd {

TfmSettings* fmSettings = nullptr;

namespace {

// The font size of both clock labels; each keeps its own face, style and colour.
void SetClockFontSize(int size) {
  for (TLabel* label : {Form1->Label1, Form1->lblShadow}) {
    TFont font = label->Font();
    font.Size = size;
    label->SetFont(font);
  }
}

}  // namespace

TfmSettings::TfmSettings() : TForm(nullptr, ToolWindowFlags) {
  setObjectName("fmSettings");
  setWindowTitle("Clock Settings");
  setFixedSize(250, 328);
  // Centred at the first showing; on a small screen its title bar stays on it.
  new TScreenWatch(this, true);
  // The places were laid out for Tahoma, a narrow face; where the desktop has none, a narrow
  // stand-in keeps the captions inside them.
  QFont face;
  face.setFamilies({"Tahoma", "DejaVu Sans Condensed"});
  face.setPixelSize(11);
  setFont(face);
}

void TfmSettings::CreateControls() {
  Button3 = MakeButton("Button3", "Font ...", {3, 7, 53, 22});
  Button4 = MakeButton("Button4", "Color ...", {61, 7, 53, 23});
  Label1 = MakeLabel("Label1", "Alpha (transparency)", {31, 38, 171, 13}, Qt::AlignHCenter);
  TrackBar1 = MakeSlider("TrackBar1", 0, 100, 10, {2, 54, 243, 28});
  TrackBar1->setValue(50);
  Label2 = MakeLabel("Label2", "Size", {33, 86, 171, 13}, Qt::AlignHCenter);
  TrackBar2 = MakeSlider("TrackBar2", 6, 100, 10, {2, 99, 243, 28});
  TrackBar2->setValue(20);
  Label4 = MakeLabel("Label4", "Shadow depth", {34, 127, 171, 13}, Qt::AlignHCenter);
  tbShadow = MakeSlider("tbShadow", 0, 25, 2, {3, 142, 243, 28});
  tbShadow->setValue(20);

  Label3 = MakeLabel("Label3", "Time format:", {8, 184, 61, 13}, Qt::AlignLeft);
  Edit1 = new QComboBox(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(86, 180, 153, 21);
  Edit1->setEditable(true);
  Edit1->addItems({"hh:mm:ss", "hh:mm", "mm/dd hh:mm", "ddd, mm/dd/yy"});
  // A typed format is applied as it is: never completed from the list, never added to it.
  Edit1->setCompleter(nullptr);
  Edit1->setInsertPolicy(QComboBox::NoInsert);

  cbShadow = MakeCheckBox("cbShadow", "Shadow", {10, 211, 84, 16});
  bcShadow = MakeButton("bcShadow", "Color ...", {99, 210, 56, 21});
  cbBck = MakeCheckBox("cbBck", "Background", {10, 234, 84, 17});
  bBCol = MakeButton("bBCol", "Color ...", {100, 233, 56, 20});
  cbStartup = MakeCheckBox("cbStartup", "Activate Velvetdial on startup", {10, 256, 171, 17});
  cbHidden = MakeCheckBox("cbHidden", "Hidden", {10, 276, 97, 17});
  Button1 = MakeButton("Button1", "OK", {7, 302, 40, 21});
  Button1->setDefault(true);
  Button5 = MakeButton("Button5", "About...", {124, 302, 57, 21});
  Button2 = MakeButton("Button2", "Quit", {189, 302, 57, 21});
  Button6 = MakeButton("Button6", "Alarms/reminders...", {143, 6, 105, 25});
  bcShadow->setEnabled(false);
  bBCol->setEnabled(false);

  // Tab runs in the order the controls are seen: row by row, left to right.
  QWidget* order[] = {Button3,  Button4, Button6, TrackBar1, TrackBar2, tbShadow, Edit1,   cbShadow,
                      bcShadow, cbBck,   bBCol,   cbStartup, cbHidden,  Button1,  Button5, Button2};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // What a screen reader says for each control: what it sets. The captions above the
  // sliders and beside the format box are their labels (a box is named by its label alone:
  // on Linux its own name is its text); the three "Color ..." buttons and the sliders get
  // names of their own.
  Label1->setBuddy(TrackBar1);
  Label2->setBuddy(TrackBar2);
  Label4->setBuddy(tbShadow);
  Label3->setBuddy(Edit1);
  Button3->setAccessibleName("Font");
  Button4->setAccessibleName(kFontColour);
  TrackBar1->setAccessibleName("Opacity");
  TrackBar2->setAccessibleName("Font size");
  tbShadow->setAccessibleName("Shadow depth");
  // The box's text field is a control of its own to a screen reader.
  Edit1->lineEdit()->setAccessibleName("Time format text");
  bcShadow->setAccessibleName(kShadowColour);
  bBCol->setAccessibleName(kBackgroundColour);

  // The font and colour dialogs are made when first needed: most runs never open them, and
  // each costs the running clock memory (the font list, the colour field's picture).

  // Changes made from code run the same handlers as the user's: toggled and valueChanged
  // fire on every change of state, and a slider reports every step of a drag.
  connect(Button3, &QPushButton::clicked, this, &TfmSettings::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TfmSettings::Button4Click);
  connect(TrackBar1, &QSlider::valueChanged, this, &TfmSettings::TrackBar1Change);
  connect(TrackBar2, &QSlider::valueChanged, this, &TfmSettings::TrackBar2Change);
  connect(tbShadow, &QSlider::valueChanged, this, &TfmSettings::tbShadowChange);
  connect(Edit1, &QComboBox::editTextChanged, this, &TfmSettings::Edit1Change);
  connect(cbShadow, &QCheckBox::toggled, this, &TfmSettings::cbShadowClick);
  connect(bcShadow, &QPushButton::clicked, this, &TfmSettings::bcShadowClick);
  connect(cbBck, &QCheckBox::toggled, this, &TfmSettings::cbBckClick);
  connect(bBCol, &QPushButton::clicked, this, &TfmSettings::bBColClick);
  connect(cbStartup, &QCheckBox::toggled, this, &TfmSettings::cbStartupClick);
  connect(cbHidden, &QCheckBox::toggled, this, &TfmSettings::cbHiddenClick);
  connect(Button1, &QPushButton::clicked, this, &TfmSettings::Button1Click);
  connect(Button5, &QPushButton::clicked, this, &TfmSettings::Button5Click);
  connect(Button2, &QPushButton::clicked, this, &TfmSettings::Button2Click);
  connect(Button6, &QPushButton::clicked, this, &TfmSettings::Button6Click);
}

TfmSettings::~TfmSettings() {
  if (fmSettings == this) fmSettings = nullptr;
}

QPushButton* TfmSettings::MakeButton(const char* name, const char* caption, QRect place) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setGeometry(place);
  // A focused button takes Enter for itself; elsewhere Enter is OK's.
  button->setAutoDefault(true);
  return button;
}

QCheckBox* TfmSettings::MakeCheckBox(const char* name, const char* caption, QRect place) {
  auto* box = new QCheckBox(caption, this);
  box->setObjectName(name);
  PlaceFitting(box, place);
  return box;
}

QSlider* TfmSettings::MakeSlider(const char* name, int min, int max, int tick, QRect place) {
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(name);
  slider->setGeometry(place);
  slider->setRange(min, max);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(tick);
  slider->setPageStep(10);
  slider->setSingleStep(1);
  return slider;
}

QLabel* TfmSettings::MakeLabel(const char* name, const char* caption, QRect place,
                               Qt::Alignment align) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  label->setAlignment(align | Qt::AlignVCenter);
  PlaceFitting(label, place);
  return label;
}

void TfmSettings::PlaceFitting(QWidget* control, QRect place) {
  // A caption wider in the desktop's font than in the designed one widens its control to the
  // right rather than being cut off.
  place.setWidth(std::max(place.width(), control->sizeHint().width()));
  control->setGeometry(place);
}

// ---- filling the window -------------------------------------------------------------------------

void TfmSettings::FormShow() {
  if (!FPlaced) {
    FPlaced = true;
    CentreOnScreen(*this);
  }
  // Each showing starts at the first control: where the last one left the focus (the time
  // format, say), keys typed at once would change the clock.
  Button3->setFocus(Qt::OtherFocusReason);
  if (!Form1) return;
  // Each step sets a control as the user would, so a change runs its handler: a slider
  // clamps a value outside its range and applies the clamped value to the clock.
  cbBck->setChecked(!Form1->TransparentColor());
  TrackBar1->setValue(OpacityToPosition(Form1->AlphaBlendValue()));
  TrackBar2->setValue(Form1->Label1->Font().Size);
  cbStartup->setChecked(Form1->IsAutoStart());
  cbShadow->setChecked(Form1->lblShadow->isVisibleTo(Form1));
  Edit1->setEditText(QString::fromStdString(TimeFormatText));
  cbHidden->setChecked(!Form1->isVisible());
  tbShadow->setValue(ShadowDepthValue);
}

TFontDialog& TfmSettings::FontDialog() {
  if (!fd1) fd1 = new TFontDialog(this);
  return *fd1;
}

QColorDialog& TfmSettings::ColorDialog() {
  if (!cd1) {
    cd1 = new QColorDialog(this);
    cd1->setObjectName("cd1");
  }
  return *cd1;
}

// ---- handlers -----------------------------------------------------------------------------------

void TfmSettings::Button3Click() {
  if (!Form1) return;
  FontDialog().SetFont(Form1->Label1->Font());
  if (RunModal(*fd1) != QDialog::Accepted) return;
  // The shadow takes the new face, size and style but keeps its own colour.
  const TColor shadowColor = Form1->lblShadow->Font().Color;
  const TFont chosen = fd1->Font();
  Form1->Label1->SetFont(chosen);
  TFont shadow = chosen;
  shadow.Color = shadowColor;
  Form1->lblShadow->SetFont(shadow);
}

void TfmSettings::Button4Click() {
  if (!Form1) return;
  TFont font = Form1->Label1->Font();
  if (RunColorDialog(ColorDialog(), font.Color, kFontColour)) Form1->Label1->SetFont(font);
}

void TfmSettings::TrackBar1Change() {
  if (Form1) Form1->SetAlphaBlendValue(PositionToOpacity(TrackBar1->value()));
}

void TfmSettings::TrackBar2Change() {
  if (Form1) SetClockFontSize(TrackBar2->value());
}

void TfmSettings::tbShadowChange() {
  ShadowDepthValue = tbShadow->value();
  if (Form1) Form1->PlaceShadow();
}

void TfmSettings::Edit1Change() {
  // The next tick shows the new format.
  TimeFormatText = Edit1->currentText().toStdString();
}

void TfmSettings::cbShadowClick() {
  bcShadow->setEnabled(cbShadow->isChecked());
  if (Form1) Form1->SetShadowVisible(cbShadow->isChecked());
}

void TfmSettings::bcShadowClick() {
  if (!Form1) return;
  TFont font = Form1->lblShadow->Font();
  if (RunColorDialog(ColorDialog(), font.Color, kShadowColour)) Form1->lblShadow->SetFont(font);
}

void TfmSettings::cbBckClick() {
  bBCol->setEnabled(cbBck->isChecked());
  if (!Form1) return;
  // Switching the background off always makes the window black and black see-through;
  // switching it on shows the current colour.
  if (!cbBck->isChecked()) Form1->SetColor(clBlack);
  Form1->SetTransparentColorValue(Form1->Color());
  Form1->SetTransparentColor(!cbBck->isChecked());
}

void TfmSettings::bBColClick() {
  if (!Form1) return;
  // Only the colour: the key follows it the next time the background is switched off.
  TColor color = Form1->Color();
  if (RunColorDialog(ColorDialog(), color, kBackgroundColour)) Form1->SetColor(color);
}

void TfmSettings::cbStartupClick() {
  if (Form1) Form1->SetAutoStart(cbStartup->isChecked());
}

void TfmSettings::cbHiddenClick() {
  if (!Form1) return;
  if (cbHidden->isChecked() != !Form1->isVisible()) Form1->Hide1Click();
  // Without a notification area the clock stays shown; the box says what really happened.
  const QSignalBlocker quiet(cbHidden);
  cbHidden->setChecked(!Form1->isVisible());
}

void TfmSettings::Button1Click() {
  if (Form1) Form1->SaveSettings(true);
  Close();
}

void TfmSettings::Button5Click() {
  if (Form1) Form1->ShowAbout(false);
}

void TfmSettings::Button2Click() {
  Close();
  // Closing the clock saves (unless the terms were refused) and ends the program.
  if (Form1) Form1->Close();
}

void TfmSettings::Button6Click() {
  if (fmAlarms) fmAlarms->Show();
}

void TfmSettings::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button has already taken Enter (autoDefault); what reaches the window is OK's.
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      Button1->click();
      return;
    default:
      break;
  }
  TForm::keyPressEvent(event);
}

}  // namespace vd
