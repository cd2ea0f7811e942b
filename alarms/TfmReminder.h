#pragma once

#include "alarms/Talarm.h"
#include "platform/widgets/TForm.h"

class QPlainTextEdit;
class QPushButton;

namespace vd {

class TMediaPlayer;

/// The reminder of one firing alarm: shows its text and/or plays its sound until OK, Snooze,
/// the close box or (with no text) the end of the sound closes it; then it frees itself.
class TfmReminder : public TForm, public TAlarmReminderWindow {
  Q_OBJECT

 public:
  /// Built hidden; FireAlarm makes one per firing alarm, with no parent.
  explicit TfmReminder(QWidget* parent = nullptr);
  /// Destroyed without its close path (at shutdown): the alarm is left idle, not advanced.
  ~TfmReminder() override;

  /// Shows the alarm's text and starts its sound; with neither, beeps and closes at once.
  void ShowAlarm(Talarm* alarm);
  void ClickClose() override;

 protected:
  void FormClose(TCloseAction& action) override;
  void FormShow() override;
  /// Return presses OK, unless a button has the focus and takes it.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void bCloseClick();
  void bSnoozeClick();
  void mpNotify(TMediaPlayer* sender);

  QPushButton* bClose;
  QPushButton* bSnooze;
  QPlainTextEdit* m1;
  TMediaPlayer* mp;

  bool FSnooze = false;
  Talarm* FAlarm = nullptr;
  // Set when the close path starts: it runs once, and FAlarm is not touched afterwards.
  bool FClosing = false;
};

}  // namespace vd
