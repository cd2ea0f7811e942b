#include "alarms/TfmEditAlarm.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include "alarms/AlarmPictures.h"
#include "alarms/AlarmRules.h"
#include "alarms/ReminderText.h"
#include "alarms/TLeftCaptionCheckBox.h"
#include "alarms/Talarms.h"
#include "platform/desktop/CentreOnScreen.h"
#include "platform/sound/TMediaPlayer.h"
#include "platform/text/LocaleFormatSettings.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/ModalRun.h"

namespace vd {

TfmEditAlarm* fmEditAlarm = nullptr;

namespace {

const QSize kDesignedSize(322, 321);
const QSize kMinimumSize(250, 250);
// How far the fields and buttons stand from the left edge (the memo); none stands nearer
// the right edge.
constexpr int kEdgeMargin = 6;
// The designed places of the two controls nearest the right edge: the sound preview button
// and the time picker.
constexpr QRect kPlayPlace(288, 74, 24, 23);
constexpr QRect kTimePlace(237, 40, 72, 25);

// The index of an entry is the repeat kind it names.
const char* const kRepeatLabels[] = {"No repeat",       "Delete after trigger",
                                     "Each 5 minutes",  "Each 10 minutes",
                                     "Each 30 minutes", "Hourly",
                                     "Daily",           "Weekly",
                                     "Monthly",         "Annualy"};

// The duplicated "*.mpe" and "*.wma" are harmless and kept as the list was always written.
const char* const kMediaFilter =
    "Media files (*.wav *.snd *.au *.aif *.aifc *.aiff *.wma *.mp3 *.mid *.rmi *.midi *.asx "
    "*.wax *.m3u *.mpe *.mpg *.mpeg *.mp2 *.mpe *.mpa *.m1v *.asf *.wm *.wma *.wmv)";
// "*" rather than "*.*": here a file name needs no dot, and all files means all of them.
const char* const kAllFilesFilter = "All files (may not play correctly) (*)";

// The system's own sounds: the first "sounds" folder of the system's data folders
// (XDG_DATA_DIRS, normally /usr/local/share and /usr/share), or none.
QString SystemSoundsFolder() {
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
    const QString folder = QDir(dir).filePath(QStringLiteral("sounds"));
    if (QFileInfo(folder).isDir()) return folder;
  }
  return {};
}

// The width a picker needs to show the longest of `samples` whole: its size hint, which
// counts the texts of its earliest and latest values only, with those texts exchanged.
int NeededWidth(const QDateTimeEdit* picker, const QList<QDateTime>& samples) {
  const QFontMetrics metrics = picker->fontMetrics();
  const QLocale locale = picker->locale();
  const QString format = picker->displayFormat();
  const auto width = [&](const QDateTime& value) {
    return metrics.horizontalAdvance(locale.toString(value, format) + u' ');
  };
  const int hinted = std::max(width(picker->minimumDateTime()), width(picker->maximumDateTime()));
  int longest = 0;
  for (const QDateTime& value : samples) longest = std::max(longest, width(value));
  return picker->sizeHint().width() - hinted + longest;
}

template <class T>
T* Named(T* control, const char* name) {
  control->setObjectName(QLatin1String(name));
  return control;
}

}  // namespace

TfmEditAlarm::TfmEditAlarm() : QDialog(nullptr), FControls(kDesignedSize - kDesignedFrame) {
  setObjectName("fmEditAlarm");
  setWindowTitle("Alarm / reminder details");
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  resize(kDesignedSize - kDesignedFrame);
  setMinimumSize(kMinimumSize - kDesignedFrame);
}

TfmEditAlarm::~TfmEditAlarm() {
  if (fmEditAlarm == this) fmEditAlarm = nullptr;
}

QString TfmEditAlarm::RepeatLabel(int kind) const {
  if (cbRepeat) return cbRepeat->itemText(kind);
  return kind >= 0 && kind < int(std::size(kRepeatLabels))
             ? QString::fromLatin1(kRepeatLabels[kind])
             : QString();
}

void TfmEditAlarm::EnsureControls() {
  if (!eName) CreateControls();
}

void TfmEditAlarm::setVisible(bool visible) {
  // Built while still hidden, so the new controls are shown with the dialog.
  if (visible) EnsureControls();
  QDialog::setVisible(visible);
}

void TfmEditAlarm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen at each showing (left to the window manager, it would open over
  // the window it belongs to, in a corner); the platform window exists by now. A window
  // brought back from an icon stays where it was.
  if (!event->spontaneous()) CentreOnScreen(*this);
}

void TfmEditAlarm::CreateControls() {
  const QFont font = this->font();
  // Made in tab order, so the tab chain is that order, the order in which they are seen:
  // row by row, left to right. The labels take no focus.
  eName = Named(new QLineEdit(this), "eName");
  dtDate = Named(new QDateEdit(this), "dtDate");
  dtTime = Named(new QTimeEdit(this), "dtTime");
  cbSound = Named(new TLeftCaptionCheckBox("Play sound:", this), "cbSound");
  eSound = Named(new QLineEdit(this), "eSound");
  bBrowseSnd = Named(new QPushButton("...", this), "bBrowseSnd");
  bPlay = Named(new QToolButton(this), "bPlay");
  cbEnabled = Named(new QCheckBox("Enabled:", this), "cbEnabled");
  cbRepeat = Named(new QComboBox(this), "cbRepeat");
  cbReminder = Named(new QCheckBox("Display reminder", this), "cbReminder");
  mReminder = Named(new QPlainTextEdit(this), "mReminder");
  bOk = Named(new QPushButton("&OK", this), "bOk");
  bCancel = Named(new QPushButton("Cancel", this), "bCancel");
  Label1 = Named(new QLabel("Name:", this), "Label1");
  Label2 = Named(new QLabel("Date/time:", this), "Label2");
  Label3 = Named(new QLabel("Repeat:", this), "Label3");
  mp = Named(new TMediaPlayer(this), "mp");

  // The user's long date and time formats, as the clock's format language reads them.
  dtDate->setLocale(QLocale::system());
  dtDate->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
  dtDate->setCalendarPopup(true);
  dtDate->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
  dtTime->setLocale(QLocale::system());
  dtTime->setDisplayFormat(LocaleTimePattern());

  QFont browseFont = font;
  browseFont.setPixelSize(13);
  browseFont.setBold(true);
  bBrowseSnd->setFont(browseFont);
  eSound->setEnabled(false);
  bBrowseSnd->setEnabled(false);
  mReminder->setEnabled(false);
  // Tab leaves the text for the next control; Enter starts a new line in it.
  mReminder->setTabChangesFocus(true);
  bOk->setDefault(true);
  for (const char* label : kRepeatLabels) cbRepeat->addItem(QString::fromLatin1(label));
  bPlay->setCheckable(true);
  bPlay->setIcon(LoudspeakerPicture());
  bPlay->setIconSize(QSize(16, 16));
  // Reached with Tab; a click leaves the focus where it is, so that a path being typed is
  // previewed as it stands.
  bPlay->setFocusPolicy(Qt::TabFocus);
  bPlay->setEnabled(false);

  // What a screen reader says for each field: what it sets. The labels beside them are
  // theirs (the repeat list is named by its label alone: on Linux a box's own name is its
  // entry).
  Label1->setBuddy(eName);
  Label2->setBuddy(dtDate);
  Label3->setBuddy(cbRepeat);
  eName->setAccessibleName("Alarm name");
  dtDate->setAccessibleName("Alarm date");
  dtTime->setAccessibleName("Alarm time");
  eSound->setAccessibleName("Sound file");
  bBrowseSnd->setAccessibleName("Browse for a sound file");
  bPlay->setAccessibleName("Preview sound");
  bPlay->setToolTip("Preview sound");
  mReminder->setAccessibleName("Reminder text");

  // The places were designed for a narrower font than the desktop's. The window starts as
  // much wider as the pickers need to show every date and time whole: the date picker
  // widens with it, and the time picker takes its share on its left.
  QList<QDateTime> days, hours;
  for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1))
    days.append(day.startOfDay());
  for (int hour = 0; hour < 24; ++hour)
    hours.append(QDateTime(QDate(2000, 1, 1), QTime(hour, 59, 59)));
  const int timeExtra = std::max(0, NeededWidth(dtTime, hours) - kTimePlace.width());
  // The designed places bring the preview button within 2 px of the right edge and the time
  // picker within 5, nearer than the margin the fields and buttons keep from the left edge.
  // The window is as much wider as the nearer of them lacks (4 px), and each of the two is
  // placed as much further left as it lacks itself, its right anchor then taking it back to
  // the margin: the sound row keeps its designed places and widths; the time picker, 1 px
  // short, stands 3 px further right than designed, and the date picker beside it is 3 px
  // wider. The other rows widen by the 4 px.
  const int designedWidth = (kDesignedSize - kDesignedFrame).width();
  const auto lacking = [designedWidth](const QRect& place) {
    return std::max(0, kEdgeMargin - (designedWidth - (place.x() + place.width())));
  };
  const int soundPull = lacking(kPlayPlace);
  const int timePull = lacking(kTimePlace);
  const int edgeRoom = std::max(soundPull, timePull);

  const unsigned lt = akLeft | akTop;
  const unsigned ltr = akLeft | akTop | akRight;
  const unsigned tr = akTop | akRight;
  FControls.Place(Label1, {24, 16, 31, 13}, lt, true);
  FControls.Place(Label2, {8, 44, 50, 13}, lt, true);
  FControls.Place(Label3, {139, 111, 38, 13}, lt, true);
  FControls.Place(cbSound, {3, 76, 74, 17}, lt, true);
  FControls.Place(cbEnabled, {8, 109, 63, 17}, lt, true);
  FControls.Place(cbReminder, {8, 132, 106, 17}, lt, true);
  FControls.Place(eName, {64, 12, 243, 21}, ltr);
  FControls.Place(dtDate, {65, 40, 165 - timeExtra - timePull, 25}, ltr);
  FControls.Place(dtTime, kTimePlace.translated(-timePull, 0).adjusted(-timeExtra, 0, 0, 0), tr);
  FControls.Place(eSound, {89, 74, 171 - soundPull, 21}, ltr);
  FControls.Place(bBrowseSnd, {261 - soundPull, 74, 25, 23}, tr);
  FControls.Place(bPlay, kPlayPlace.translated(-soundPull, 0), tr);
  FControls.Place(cbRepeat, {137, 127, 171, 21}, ltr);
  FControls.Place(mReminder, {6, 160, 299, 95}, ltr | akBottom);
  FControls.Place(bOk, {7, 265, 75, 23}, akLeft | akBottom);
  FControls.Place(bCancel, {231, 264, 75, 24}, akRight | akBottom);
  // A caption wider in the desktop's font than in the designed one pushes its field to the
  // right rather than running into it or under it.
  constexpr int kCaptionGap = 6;
  FControls.KeepRightOf(eName, Label1, kCaptionGap);
  FControls.KeepRightOf(dtDate, Label2, kCaptionGap);
  FControls.KeepRightOf(eSound, cbSound, kCaptionGap);
  FControls.KeepRightOf(cbRepeat, cbReminder, kCaptionGap);
  // The window is as much wider as the date picker then needs to show every date whole.
  const int dateWidth = 165 - FControls.Pushed(dtDate) - timePull + edgeRoom;
  const int dateExtra = std::max(0, NeededWidth(dtDate, days) - dateWidth);

  resize(kDesignedSize - kDesignedFrame + QSize(edgeRoom + dateExtra + timeExtra, 0));
  // A hidden window gets its resize event only when shown; the places hold from now on.
  FControls.Apply(size());

  connect(cbSound, &QCheckBox::clicked, this, [this] { cbSoundClick(); });
  connect(cbReminder, &QCheckBox::clicked, this, [this] { cbReminderClick(); });
  eSound->installEventFilter(this);
  connect(bBrowseSnd, &QPushButton::clicked, this, [this] { bBrowseSndClick(); });
  connect(bPlay, &QToolButton::clicked, this, [this] { bPlayClick(); });
  connect(bOk, &QPushButton::clicked, this, [this] {
    setResult(QDialog::Accepted);
    bOkClick();
    accept();
  });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  mp->OnNotify = [this](TMediaPlayer* sender) { mpNotify(sender); };
  connect(dtDate, &QDateEdit::dateChanged, this, [this](QDate date) {
    if (FLoading || !date.isValid()) return;
    FDate = EncodeDate(date.year(), date.month(), date.day());
    FPickerChanged = true;
  });
  connect(dtTime, &QTimeEdit::timeChanged, this, [this](QTime time) {
    if (FLoading || !time.isValid()) return;
    FTime = EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
    FPickerChanged = true;
  });
}

bool TfmEditAlarm::EditAlarm(Talarm* alarm) {
  EnsureControls();
  // The alarm is shown as its repeat rule leaves it once its reminder is closed.
  if (alarm->FFiring) StopFiring(alarm, false);
  FAlarm = alarm;

  FLoading = true;
  eName->setText(QString::fromStdString(alarm->FAlarmName));
  FLoadedWhen = alarm->FWhen;
  FPickerChanged = false;
  FDate = std::trunc(alarm->FWhen);
  FTime = std::fabs(alarm->FWhen - FDate);
  ShowInPickers(FDate, FTime);
  cbSound->setChecked(!alarm->FSound.empty());
  eSound->setText(QString::fromStdString(alarm->FSound));
  cbSoundClick();
  cbEnabled->setChecked(alarm->FArmed);
  cbReminder->setChecked(!alarm->FReminder.empty());
  cbReminderClick();
  mReminder->setPlainText(ReminderTextShown(alarm->FReminder));
  cbRepeat->setCurrentIndex(alarm->FRepeat < cbRepeat->count() ? alarm->FRepeat : -1);
  FLoading = false;
  // The dialog opens on the name, ready to be typed over.
  eName->setFocus();
  eName->selectAll();

  // No alarm fires while one is being edited; the collection works again afterwards,
  // however the dialog ended.
  Talarms* alarms = alarm->Alarms();
  if (alarms) alarms->FLoadDone = false;
  int result = QDialog::Rejected;
  try {
    result = RunModal(*this);
  } catch (...) {
    if (alarms) alarms->FLoadDone = true;
    throw;
  }
  if (alarms) alarms->FLoadDone = true;
  return result == QDialog::Accepted;
}

void TfmEditAlarm::ShowInPickers(TDateTime date, TDateTime time) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  dtDate->setDate(QDate(year, month, day));
  int hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(time, hour, min, sec, msec);
  dtTime->setTime(QTime(hour, min, sec, msec));
}

TDateTime TfmEditAlarm::PickedDateTime() const {
  if (!FPickerChanged) return FLoadedWhen;
  // Before 30 December 1899 a date-time is the date minus the time of day.
  return std::signbit(FDate) ? FDate - FTime : FDate + FTime;
}

void TfmEditAlarm::cbSoundClick() {
  eSound->setEnabled(cbSound->isChecked());
  bBrowseSnd->setEnabled(eSound->isEnabled());
  // The preview goes by the path alone, whether or not the alarm is to play it.
  bPlay->setEnabled(!eSound->text().isEmpty());
}

void TfmEditAlarm::eSoundExit() {
  bPlay->setEnabled(!eSound->text().isEmpty());
}

void TfmEditAlarm::cbReminderClick() {
  mReminder->setEnabled(cbReminder->isChecked());
  if (cbReminder->isChecked() && isVisible()) mReminder->setFocus();
}

void TfmEditAlarm::bOkClick() {
  if (!FAlarm) return;
  FAlarm->FAlarmName = eName->text().toStdString();
  FAlarm->FWhen = PickedDateTime();
  FAlarm->FSound = cbSound->isChecked() ? eSound->text().toStdString() : std::string();
  FAlarm->FArmed = cbEnabled->isChecked();
  FAlarm->FReminder = cbReminder->isChecked() ? ReminderTextStored(mReminder->toPlainText()) : "";
  // No entry chosen (a kind this program does not know was loaded) is stored as 255.
  FAlarm->FRepeat = static_cast<std::uint8_t>(cbRepeat->currentIndex());
}

void TfmEditAlarm::bBrowseSndClick() {
  if (!od) {
    od = Named(new QFileDialog(this), "od");
    // Qt's own dialog, so that it looks and behaves the same on every desktop.
    od->setOption(QFileDialog::DontUseNativeDialog);
    od->setOption(QFileDialog::HideNameFilterDetails);
    od->setAcceptMode(QFileDialog::AcceptOpen);
    od->setFileMode(QFileDialog::ExistingFile);
    od->setNameFilters({QString::fromLatin1(kMediaFilter), QString::fromLatin1(kAllFilesFilter)});
  }
  // A path in the box is proposed; otherwise the dialog opens in the system's sounds. The
  // dialog keeps the other of the two from its last use.
  if (!eSound->text().isEmpty()) {
    od->selectFile(eSound->text());
  } else if (const QString sounds = SystemSoundsFolder(); !sounds.isEmpty()) {
    od->setDirectory(sounds);
  }
  if (RunModal(*od) == QDialog::Accepted) {
    const QStringList files = od->selectedFiles();
    if (!files.isEmpty()) eSound->setText(files.first());
  }
  bPlay->setEnabled(!eSound->text().isEmpty());
}

void TfmEditAlarm::bPlayClick() {
  if (!bPlay->isChecked()) {
    if (mp->Mode() == TMPModes::mpPlaying) mp->Stop();
    return;
  }
  mp->FileName = eSound->text().toStdString();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    mp->Open();
    mp->Notify = true;
    mp->Play();
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    MessageBox(e.what(), "ERROR playing sound", MB_ICONERROR);
    bPlay->setChecked(false);
    QApplication::restoreOverrideCursor();
  }
}

void TfmEditAlarm::mpNotify(TMediaPlayer*) {
  mp->Notify = false;
  bPlay->setChecked(false);
}

void TfmEditAlarm::FormClose() {
  if (!mp) return;
  if (mp->Mode() == TMPModes::mpPlaying) mp->Stop();
  mp->Close();
}

void TfmEditAlarm::done(int result) {
  FormClose();
  QDialog::done(result);
}

bool TfmEditAlarm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == eSound && event->type() == QEvent::FocusOut) eSoundExit();
  return QDialog::eventFilter(watched, event);
}

void TfmEditAlarm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FControls.Apply(size());
}

}  // namespace vd
