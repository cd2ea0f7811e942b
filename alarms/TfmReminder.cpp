#include "alarms/TfmReminder.h"

#include <exception>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "alarms/AlarmRules.h"
#include "alarms/ReminderText.h"
#include "alarms/Talarms.h"
#include "platform/desktop/CentreOnScreen.h"
#include "platform/desktop/ScreenAreas.h"
#include "platform/sound/MessageBeep.h"
#include "platform/sound/TMediaPlayer.h"
#include "platform/text/DateTime.h"

namespace vd {

namespace {

// The client area of a 222 x 142 sizeable tool window (4 px frame, small caption).
constexpr int kClientWidth = 214;
constexpr int kClientHeight = 115;
constexpr int kButtonWidth = 57;
constexpr int kButtonHeight = 20;
constexpr int kMargin = 4;
constexpr double kSnoozeDays = 5.0 / MinsPerDay;

}  // namespace

TfmReminder::TfmReminder(QWidget* parent)
    : TForm(parent, ToolWindowFlags | Qt::WindowStaysOnTopHint),
      bClose(new QPushButton(tr("&OK"), this)),
      bSnooze(new QPushButton(tr("&Snooze"), this)),
      m1(new QPlainTextEdit(this)),
      mp(new TMediaPlayer(this)) {
  setObjectName("fmReminder");
  setWindowTitle("Velvetdial Alarm / Reminder");
  // The desktop's own UI family; 8 points keeps the captions inside the fixed 57 x 20 buttons.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  bClose->setObjectName("bClose");
  bSnooze->setObjectName("bSnooze");
  m1->setObjectName("m1");
  mp->setObjectName("mp");
  bClose->setFixedSize(kButtonWidth, kButtonHeight);
  bSnooze->setFixedSize(kButtonWidth, kButtonHeight);
  m1->setFrameShape(QFrame::NoFrame);
  m1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The text is to be read (also line by line with the keyboard, by a screen reader), not
  // changed; Return there presses OK.
  m1->setReadOnly(true);
  m1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m1->setAccessibleName("Reminder text");
  // A focused button takes Return for itself; elsewhere Return is OK's.
  bClose->setAutoDefault(true);
  bSnooze->setAutoDefault(true);
  // Tab runs as the window is read: the text, then OK, then Snooze.
  setTabOrder(m1, bClose);
  setTabOrder(bClose, bSnooze);
  m1->setFocus();

  connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
  connect(bSnooze, &QPushButton::clicked, this, [this] { bSnoozeClick(); });
  mp->OnNotify = [this](TMediaPlayer* sender) { mpNotify(sender); };

  resize(kClientWidth, kClientHeight);
}

TfmReminder::~TfmReminder() {
  // Without its close path (deleted at shutdown) the alarm must not keep pointing here, or
  // a later StopFiring would press a button of freed memory. The alarm keeps its time.
  if (!FClosing && FAlarm) {
    FAlarm->FFiring = false;
    if (FAlarm->FReminderForm == this) FAlarm->FReminderForm = nullptr;
    FAlarm = nullptr;
  }
}

void TfmReminder::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  // Anchors: OK to the left and bottom, Snooze to the right and bottom, the text to all sides.
  const int buttonTop = height() - kMargin - kButtonHeight;
  bClose->move(kMargin, buttonTop);
  bSnooze->move(width() - kMargin - kButtonWidth, buttonTop);
  m1->setGeometry(0, 0, width(), buttonTop - kMargin);
}

void TfmReminder::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & ~Qt::KeypadModifier)) {
    bClose->click();
    return;
  }
  TForm::keyPressEvent(event);
}

void TfmReminder::FormShow() {
  // Alarms due together open their reminders together: each steps aside from one still open
  // where it would stand, so that none hides another.
  CentreOnScreen(*this, [this] {
    QList<QPoint> taken;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window != this && window->isVisible() && qobject_cast<TfmReminder*>(window))
        taken.append(FrameGeometry(*window).topLeft());
    }
    return taken;
  });
}

void TfmReminder::ShowAlarm(Talarm* alarm) {
  FAlarm = alarm;
  if (!alarm->FReminder.empty()) {
    m1->setPlainText(ReminderTextShown(alarm->FReminder));
    Show();
  }
  if (!alarm->FSound.empty()) {
    try {
      mp->FileName = alarm->FSound;
      mp->Open();
      // Only a sound-only reminder ends with its sound.
      mp->Notify = alarm->FReminder.empty();
      mp->Play();
    } catch (const std::exception& e) {
      m1->appendPlainText(QStringLiteral("Cannot play sound - ") + QString::fromUtf8(e.what()));
      MessageBeep(0);
      if (!isVisible()) Show();
    }
  } else {
    MessageBeep(0);
    // Nothing to show or play: the reminder ends here, inside the scheduler's pass.
    if (alarm->FReminder.empty()) Close();
  }
}

void TfmReminder::ClickClose() {
  bClose->click();
}

void TfmReminder::bCloseClick() {
  Close();
}

void TfmReminder::bSnoozeClick() {
  FSnooze = true;
  Close();
}

void TfmReminder::mpNotify(TMediaPlayer*) {
  // Whatever the report says (ended, stopped, failed), the reminder is over. A report that
  // arrives after the close path has started is ignored by FormClose.
  if (FClosing) return;
  FSnooze = false;
  Close();
}

void TfmReminder::FormClose(TCloseAction& action) {
  if (FClosing) {
    // Already closed once; hidden and about to be destroyed.
    action = TCloseAction::caNone;
    return;
  }
  FClosing = true;
  action = TCloseAction::caFree;
  Talarm* alarm = FAlarm;
  FAlarm = nullptr;
  if (!alarm) {
    mp->Close();
    return;
  }
  alarm->FFiring = false;
  if (mp->Mode() == TMPModes::mpPlaying) mp->Stop();
  mp->Close();
  alarm->FReminderForm = nullptr;
  if (FSnooze) {
    alarm->FWhen = Now() + kSnoozeDays;
    Talarms* alarms = alarm->Alarms();
    if (alarms && alarms->OnAlarmsChanged) {
      auto changed = alarms->OnAlarmsChanged;
      changed();
    }
  } else {
    // May free the alarm ("Delete after trigger"); it is not used after this.
    AdvanceAlarm(alarm);
  }
}

}  // namespace vd
