#pragma once

#include <QDialog>
#include <QShowEvent>

#include "alarms/TAnchoredControls.h"
#include "platform/text/DateTime.h"

class QComboBox;
class QCheckBox;
class QDateEdit;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;

namespace vd {

class Talarm;
class TMediaPlayer;

/// The alarm editor, created once at start-up and reused for every edit: a modal dialog
/// that sets every property of one alarm, with a preview of its sound. Its repeat list is
/// the program's one table of repeat-kind labels.
class TfmEditAlarm : public QDialog {
  Q_OBJECT

 public:
  TfmEditAlarm();
  ~TfmEditAlarm() override;

  /// Loads the alarm (closing its open reminder first), runs the dialog modally with the
  /// scheduler held, and returns true when OK wrote the controls back into the alarm.
  bool EditAlarm(Talarm* alarm);
  /// The label of a repeat kind as the repeat list shows it, or an empty text for a kind
  /// outside the list.
  QString RepeatLabel(int kind) const;
  /// Builds the controls if they are not built yet: the editor is made at start-up, but
  /// its controls only when first needed (a showing or an edit), as most runs never open it.
  void EnsureControls();
  void setVisible(bool visible) override;

  // Controls, in tab order, then those without a tab stop.
  QLineEdit* eName = nullptr;
  QDateEdit* dtDate = nullptr;
  QTimeEdit* dtTime = nullptr;
  QCheckBox* cbSound = nullptr;
  QLineEdit* eSound = nullptr;
  QPushButton* bBrowseSnd = nullptr;
  QToolButton* bPlay = nullptr;
  QCheckBox* cbEnabled = nullptr;
  QComboBox* cbRepeat = nullptr;
  QCheckBox* cbReminder = nullptr;
  QPlainTextEdit* mReminder = nullptr;
  QPushButton* bOk = nullptr;
  QPushButton* bCancel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  TMediaPlayer* mp = nullptr;
  /// The file-open dialog, made at the first Browse and kept: it remembers its folder and
  /// file name from one use to the next.
  QFileDialog* od = nullptr;

  /// The alarm of the last EditAlarm; not owned.
  Talarm* FAlarm = nullptr;

  // Handlers.
  void cbSoundClick();
  void cbReminderClick();
  void eSoundExit();
  void bOkClick();
  void bBrowseSndClick();
  void bPlayClick();
  void mpNotify(TMediaPlayer* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  /// Runs whenever the dialog closes, however it is closed.
  void FormClose();
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void ShowInPickers(TDateTime date, TDateTime time);
  /// The pickers' date and time of day as one date-time.
  TDateTime PickedDateTime() const;

  TAnchoredControls FControls;
  // The pickers' values as the alarm model counts them: the whole days of the date picker,
  // the fraction of a day of the time picker. A picker the user did not touch keeps the
  // loaded value exactly, milliseconds included, which its display cannot hold.
  TDateTime FDate = 0;
  TDateTime FTime = 0;
  TDateTime FLoadedWhen = 0;
  bool FPickerChanged = false;
  bool FLoading = false;
};

extern TfmEditAlarm* fmEditAlarm;

}  // namespace vd
