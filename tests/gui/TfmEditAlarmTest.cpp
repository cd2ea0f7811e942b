// The alarm editor on its real modal loop, offscreen: the modal hook runs the dialog's own
// exec() and acts in it as a person would, and answers the file dialog itself.
#include "alarms/TfmEditAlarm.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "AccessibleNames.h"
#include "EdgeMargins.h"
#include "GuiFixtures.h"
#include "RunShown.h"
#include "TestSounds.h"
#include "alarms/AlarmRules.h"
#include "alarms/FireAlarm.h"
#include "alarms/RepeatKind.h"
#include "alarms/Talarms.h"
#include "platform/sound/TMediaPlayer.h"
#include "platform/text/LocaleFormatSettings.h"

namespace vd::test {
namespace {

constexpr double kMinute = 1.0 / MinsPerDay;

std::uint8_t Kind(RepeatKind kind) {
  return static_cast<std::uint8_t>(kind);
}

std::uint64_t Bits(TDateTime value) {
  return std::bit_cast<std::uint64_t>(value);
}

class EditAlarmTest : public ::testing::Test {
 protected:
  EditAlarmTest() {
    ClearLeftoverQuit();
    SetModalHook([this](QDialog& dialog) -> int {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        ++FileDialogs;
        return OnFiles ? OnFiles(*files) : int(QDialog::Rejected);
      }
      EXPECT_EQ(&dialog, editor.get());
      ++Edits;
      return RunShown(dialog, [this] { OnEditor(*editor); });
    });
    alarms.FLoadDone = true;
  }
  ~EditAlarmTest() override {
    SetModalHook({});
    editor.reset();
    ProcessEvents();
  }

  Talarm* Add(const std::string& name, RepeatKind kind = RepeatKind::NoRepeat) {
    Talarm* alarm = NewAlarm(&alarms);
    alarm->FAlarmName = name;
    alarm->FRepeat = Kind(kind);
    return alarm;
  }
  bool Edit(Talarm* alarm, std::function<void(TfmEditAlarm&)> act) {
    OnEditor = std::move(act);
    return editor->EditAlarm(alarm);
  }
  std::string Tone(const char* name, double seconds) {
    const std::string path = dir.filePath(name).toStdString();
    WriteToneWav(path, seconds);
    return path;
  }

  FixedClock clock{EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0)};
  MessageRecorder messages;
  QTemporaryDir dir;
  Talarms alarms;
  std::unique_ptr<TfmEditAlarm> editor = std::make_unique<TfmEditAlarm>();
  std::function<void(TfmEditAlarm&)> OnEditor;
  std::function<int(QFileDialog&)> OnFiles;
  int Edits = 0;
  int FileDialogs = 0;
};

void ClickOk(TfmEditAlarm& e) {
  QTest::mouseClick(e.bOk, Qt::LeftButton);
}

// Centred on the screen at each showing, also after it was moved away while shown before.
TEST_F(EditAlarmTest, ShownCentredOnTheScreenEachTime) {
  const auto offCentre = [&] {
    return (editor->frameGeometry().center() - editor->screen()->availableGeometry().center())
        .manhattanLength();
  };
  for (int showing = 0; showing < 2; ++showing) {
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 1; }, 5000))
        << "showing " << showing << " at " << editor->frameGeometry().topLeft().x() << ","
        << editor->frameGeometry().topLeft().y();
    editor->move(3, 5);
    editor->hide();
  }
}

TEST_F(EditAlarmTest, TheDialogAsDesigned) {
  EXPECT_EQ(editor->objectName(), "fmEditAlarm");
  EXPECT_EQ(editor->windowTitle(), "Alarm / reminder details");
  // Outer sizes less the designed frame (4-pixel borders, a 19-pixel caption).
  EXPECT_EQ(editor->minimumSize(), QSize(242, 223));
  EXPECT_EQ(editor->height(), 294);

  // The memo 6 px from the left edge and nothing nearer the right one, at the size the window
  // starts with and wider.
  editor->show();
  EXPECT_GE(editor->width(), 318);
  EXPECT_EQ(ControlsOffTheMargins(*editor, 6), "");
  editor->resize(editor->width() + 40, editor->height());
  EXPECT_EQ(ControlsOffTheMargins(*editor, 6), "");

  // The places at the designed client size widened by the 4 px that keep the preview button
  // as far from the right edge as the memo is from the left: the sound row stands where it
  // was designed, the other rows reach 4 px further right (the time picker 3). The pickers may
  // have taken more room for the font.
  editor->resize(318, 294);
  const struct {
    QWidget* control;
    QRect place;
  } places[] = {
      {editor->bBrowseSnd, {261, 74, 25, 23}}, {editor->mReminder, {6, 160, 303, 95}},
      {editor->bOk, {7, 265, 75, 23}},         {editor->bCancel, {235, 264, 75, 24}},
      {editor->bPlay, {288, 74, 24, 23}},
  };
  for (const auto& p : places)
    EXPECT_EQ(p.control->geometry(), p.place) << p.control->objectName().toStdString();
  // A field beside a caption keeps its designed top, height and right edge; its left edge is
  // the designed one, or just clear of its caption when that is wider in this font.
  const struct {
    QWidget* field;
    QWidget* caption;
    QRect place;
  } fields[] = {
      {editor->eName, editor->Label1, {64, 12, 247, 21}},
      {editor->eSound, editor->cbSound, {89, 74, 171, 21}},
      {editor->cbRepeat, editor->cbReminder, {137, 127, 175, 21}},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field->objectName().toStdString());
    const QRect r = f.field->geometry();
    EXPECT_EQ(r.left(), std::max(f.place.left(), f.caption->geometry().right() + 1 + 6));
    EXPECT_EQ(r.right(), f.place.right());
    EXPECT_EQ(r.top(), f.place.top());
    EXPECT_EQ(r.height(), f.place.height());
  }
  EXPECT_EQ(editor->dtDate->x(), std::max(65, editor->Label2->geometry().right() + 1 + 6));
  EXPECT_EQ(editor->dtTime->geometry().right(), 311);
  // Nothing is drawn over anything else: every caption whole, every field in the clear.
  const QList<QWidget*> controls = editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* a : controls) {
    for (QWidget* b : controls) {
      if (a >= b || !a->isVisibleTo(editor.get()) || !b->isVisibleTo(editor.get())) continue;
      EXPECT_FALSE(a->geometry().intersects(b->geometry()))
          << a->objectName().toStdString() << " and " << b->objectName().toStdString();
    }
  }
  const struct {
    QWidget* control;
    QPoint at;
    const char* caption;
  } captioned[] = {
      {editor->cbSound, {3, 76}, "Play sound:"},
      {editor->cbEnabled, {8, 109}, "Enabled:"},
      {editor->cbReminder, {8, 132}, "Display reminder"},
      {editor->Label1, {24, 16}, "Name:"},
      {editor->Label2, {8, 44}, "Date/time:"},
      {editor->Label3, {139, 111}, "Repeat:"},
  };
  for (const auto& c : captioned) {
    EXPECT_EQ(c.control->pos(), c.at) << c.caption;
    const QString text = qobject_cast<QLabel*>(c.control)
                             ? qobject_cast<QLabel*>(c.control)->text()
                             : qobject_cast<QCheckBox*>(c.control)->text();
    EXPECT_EQ(text, c.caption);
    // A caption wider in this font than designed gets the room it needs.
    EXPECT_GE(c.control->width(), c.control->sizeHint().width()) << c.caption;
  }
  EXPECT_EQ(editor->bOk->text(), "&OK");
  EXPECT_TRUE(editor->bOk->isDefault());
  EXPECT_EQ(editor->bCancel->text(), "Cancel");
  EXPECT_EQ(editor->bBrowseSnd->text(), "...");
  EXPECT_TRUE(editor->bBrowseSnd->font().bold());
  EXPECT_EQ(editor->bBrowseSnd->font().pixelSize(), 13);
  EXPECT_EQ(editor->eName->font().pixelSize(), 11);

  // The tab order is the order in which the controls are seen, row by row and left to right;
  // the labels take no focus, the preview button only from the keyboard.
  const std::vector<QWidget*> expected = {
      editor->eName,      editor->dtDate, editor->dtTime,    editor->cbSound,  editor->eSound,
      editor->bBrowseSnd, editor->bPlay,  editor->cbEnabled, editor->cbRepeat, editor->cbReminder,
      editor->mReminder,  editor->bOk,    editor->bCancel};
  std::vector<QWidget*> chain;
  for (QWidget* w = editor->eName; chain.size() < expected.size(); w = w->nextInFocusChain()) {
    if (std::find(expected.begin(), expected.end(), w) != expected.end() &&
        std::find(chain.begin(), chain.end(), w) == chain.end())
      chain.push_back(w);
    if (w->nextInFocusChain() == editor->eName) break;
  }
  EXPECT_EQ(chain, expected);
  EXPECT_EQ(editor->bPlay->focusPolicy(), Qt::TabFocus);
  EXPECT_TRUE(editor->mReminder->tabChangesFocus());

  // Initial states.
  EXPECT_FALSE(editor->eSound->isEnabled());
  EXPECT_FALSE(editor->bBrowseSnd->isEnabled());
  EXPECT_FALSE(editor->mReminder->isEnabled());
  EXPECT_FALSE(editor->bPlay->isEnabled());
  EXPECT_TRUE(editor->bPlay->isCheckable());
  EXPECT_FALSE(editor->bPlay->isChecked());
  EXPECT_FALSE(editor->bPlay->icon().isNull());
  EXPECT_TRUE(editor->dtDate->calendarPopup());

  // The one table of repeat labels, in kind order, to choose from only.
  const QStringList labels = {"No repeat",       "Delete after trigger",
                              "Each 5 minutes",  "Each 10 minutes",
                              "Each 30 minutes", "Hourly",
                              "Daily",           "Weekly",
                              "Monthly",         "Annualy"};
  QStringList entries;
  for (int i = 0; i < editor->cbRepeat->count(); ++i) entries << editor->cbRepeat->itemText(i);
  EXPECT_EQ(entries, labels);
  EXPECT_FALSE(editor->cbRepeat->isEditable());
}

// What a screen reader says for each control: what it sets, never the same for two. The
// labels beside the fields are theirs.
TEST_F(EditAlarmTest, EveryControlSaysWhatItSets) {
  editor->EnsureControls();
  EXPECT_EQ(UnnamedOrSharedNames(*editor), "");
  const std::map<std::string, std::string> names = AccessibleNames(*editor);
  const std::map<std::string, std::string> expected = {
      {"eName", "Alarm name"},
      {"dtDate", "Alarm date"},
      {"dtTime", "Alarm time"},
      {"cbSound", "Play sound:"},
      {"eSound", "Sound file"},
      {"bBrowseSnd", "Browse for a sound file"},
      {"bPlay", "Preview sound"},
      {"cbEnabled", "Enabled:"},
      {"cbReminder", "Display reminder"},
      {"mReminder", "Reminder text"},
      {"bOk", "OK"},
      {"bCancel", "Cancel"},
  };
  for (const auto& [control, name] : expected) EXPECT_EQ(names.at(control), name) << control;
  // The caption above the repeat list says what it is (a box's name is its entry on Linux).
  EXPECT_EQ(SpokenLabels(*editor).at("cbRepeat"), "Repeat:");
  EXPECT_EQ(editor->Label1->buddy(), editor->eName);
  EXPECT_EQ(editor->Label2->buddy(), editor->dtDate);
  EXPECT_EQ(editor->Label3->buddy(), editor->cbRepeat);
}

// Tab reaches the preview button once there is a path to preview, and Space plays and
// stops it.
TEST_F(EditAlarmTest, ThePreviewIsReachedWithTabAndPlayedWithSpace) {
  Talarm* alarm = Add("sound");
  alarm->FSound = Tone("long.wav", 3.0);
  Edit(alarm, [](TfmEditAlarm& e) {
    e.bBrowseSnd->setFocus();
    QTest::keyClick(e.bBrowseSnd, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e.bPlay);
    QTest::keyClick(e.bPlay, Qt::Key_Space);
    EXPECT_TRUE(e.bPlay->isChecked());
    EXPECT_EQ(e.mp->Mode(), TMPModes::mpPlaying);
    QTest::keyClick(e.bPlay, Qt::Key_Space);
    EXPECT_FALSE(e.bPlay->isChecked());
    EXPECT_NE(e.mp->Mode(), TMPModes::mpPlaying);
    QTest::keyClick(e.bPlay, Qt::Key_Escape);
  });
  EXPECT_EQ(messages.Boxes.size(), 0u);
}

TEST_F(EditAlarmTest, ControlsFollowTheirAnchors) {
  editor->show();
  editor->resize(314, 294);
  const auto before = [this] {
    std::map<QWidget*, QRect> places;
    for (QWidget* w : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      places[w] = w->geometry();
    return places;
  }();
  editor->resize(314 + 40, 294 + 30);
  const struct {
    QWidget* control;
    QRect change;  // left, top, width, height added
  } rows[] = {
      {editor->eName, {0, 0, 40, 0}},    {editor->dtDate, {0, 0, 40, 0}},
      {editor->dtTime, {40, 0, 0, 0}},   {editor->cbSound, {0, 0, 0, 0}},
      {editor->eSound, {0, 0, 40, 0}},   {editor->bBrowseSnd, {40, 0, 0, 0}},
      {editor->cbEnabled, {0, 0, 0, 0}}, {editor->mReminder, {0, 0, 40, 30}},
      {editor->bOk, {0, 30, 0, 0}},      {editor->bCancel, {40, 30, 0, 0}},
      {editor->cbRepeat, {0, 0, 40, 0}}, {editor->bPlay, {40, 0, 0, 0}},
      {editor->Label2, {0, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    const QRect was = before.at(r.control);
    const QRect expected(was.x() + r.change.x(), was.y() + r.change.y(),
                         was.width() + r.change.width(), was.height() + r.change.height());
    EXPECT_EQ(r.control->geometry(), expected) << r.control->objectName().toStdString();
  }
}

TEST_F(EditAlarmTest, PickersShowTheLocaleFormatsWhole) {
  editor->EnsureControls();
  EXPECT_EQ(editor->dtDate->displayFormat(), QLocale::system().dateFormat(QLocale::LongFormat));
  EXPECT_EQ(editor->dtTime->displayFormat(), LocaleTimePattern(QLocale::system()));
  // The longest day and month names fit the picker's text box, with the window as it opens.
  editor->show();
  const auto fits = [](QDateTimeEdit* picker) {
    auto* box = picker->findChild<QLineEdit*>();
    return box && picker->fontMetrics().horizontalAdvance(picker->text()) < box->width();
  };
  for (int month = 1; month <= 12; ++month) {
    for (int day = 22; day <= 28; ++day) {
      editor->dtDate->setDate(QDate(2000, month, day));
      EXPECT_TRUE(fits(editor->dtDate)) << editor->dtDate->text().toStdString();
    }
  }
  for (int hour : {0, 11, 12, 23}) {
    editor->dtTime->setTime(QTime(hour, 59, 59));
    EXPECT_TRUE(fits(editor->dtTime)) << editor->dtTime->text().toStdString();
  }
}

// What EditAlarm loads and what an untouched OK writes back, field by field.
TEST_F(EditAlarmTest, LoadsEveryFieldAndAnUntouchedOkKeepsThem) {
  const TDateTime withMilliseconds = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 123) + 1e-10;
  const struct Case {
    const char* name;
    TDateTime when;
    const char* sound;
    const char* reminder;
    std::uint8_t kind;
    bool armed;
    std::uint8_t storedKind;  // what OK stores for the kind
  } cases[] = {
      {"Tea", withMilliseconds, "/tmp/kettle.wav", "Kettle\r\non\r\n\r\nnow", 6, true, 6},
      {"", EncodeDate(2024, 3, 5), "", "", 0, false, 0},
      {"Damaged kind", withMilliseconds, "", "x", 42, true, 255},
      {"Unknown kind", withMilliseconds, "", "", 255, true, 255},
      {"Before 1900", -1.25, "", "", 9, true, 9},  // 29 December 1899 06:00
      // No calendar holds it; the pickers show 30 December 1899 and OK leaves it alone.
      {"Damaged time", std::numeric_limits<double>::infinity(), "", "", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Talarm* alarm = Add(c.name);
    alarm->FWhen = c.when;
    alarm->FSound = c.sound;
    alarm->FReminder = c.reminder;
    alarm->FRepeat = c.kind;
    alarm->FArmed = c.armed;
    const bool ok = Edit(alarm, [&c](TfmEditAlarm& e) {
      EXPECT_TRUE(e.isVisible());
      EXPECT_EQ(e.eName->text(), c.name);
      int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
      DecodeDate(c.when, y, m, d);
      DecodeTime(c.when, h, n, s, ms);
      EXPECT_EQ(e.dtDate->date(), QDate(y, m, d));
      EXPECT_EQ(e.dtTime->time(), QTime(h, n, s, ms));
      EXPECT_EQ(e.cbSound->isChecked(), *c.sound != 0);
      EXPECT_EQ(e.eSound->text(), c.sound);
      EXPECT_EQ(e.eSound->isEnabled(), *c.sound != 0);
      EXPECT_EQ(e.bPlay->isEnabled(), *c.sound != 0);
      EXPECT_EQ(e.cbEnabled->isChecked(), c.armed);
      EXPECT_EQ(e.cbReminder->isChecked(), *c.reminder != 0);
      EXPECT_EQ(e.mReminder->isEnabled(), *c.reminder != 0);
      EXPECT_EQ(e.mReminder->toPlainText(), QString(c.reminder).replace("\r\n", "\n"));
      EXPECT_EQ(e.cbRepeat->currentIndex(), c.kind <= 9 ? c.kind : -1);
      // Loading moves no focus to the text: the name is ready to be typed over.
      EXPECT_EQ(e.focusWidget(), e.eName);
      EXPECT_EQ(e.eName->selectedText(), c.name);
      ClickOk(e);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(alarm->FAlarmName, c.name);
    EXPECT_EQ(Bits(alarm->FWhen), Bits(c.when)) << "seconds and milliseconds kept";
    EXPECT_EQ(alarm->FSound, c.sound);
    EXPECT_EQ(alarm->FReminder, c.reminder) << "CR LF kept";
    EXPECT_EQ(alarm->FRepeat, c.storedKind);
    EXPECT_EQ(alarm->FArmed, c.armed);
    EXPECT_TRUE(alarms.FLoadDone);
  }
}

TEST_F(EditAlarmTest, OkStoresWhatTheUserSet) {
  Talarm* alarm = Add("Noname");
  alarm->FSound = "/tmp/old.wav";
  const bool ok = Edit(alarm, [](TfmEditAlarm& e) {
    QTest::keyClicks(e.eName, "Tea ");  // typed over the selected name, trailing blank and all
    e.dtDate->setDate(QDate(2024, 12, 24));
    e.dtTime->setTime(QTime(7, 30, 15));
    QTest::mouseClick(e.cbSound, Qt::LeftButton);  // no sound, the path stays in the box
    EXPECT_FALSE(e.eSound->isEnabled());
    QTest::mouseClick(e.cbEnabled, Qt::LeftButton);
    QTest::mouseClick(e.cbReminder, Qt::LeftButton);
    EXPECT_EQ(e.focusWidget(), e.mReminder) << "ticking the reminder moves the focus to it";
    QTest::keyClicks(e.mReminder, "Buy");
    QTest::keyClick(e.mReminder, Qt::Key_Return);  // a new line, not OK
    EXPECT_TRUE(e.isVisible());
    QTest::keyClicks(e.mReminder, "milk");
    e.cbRepeat->setCurrentIndex(Kind(RepeatKind::Weekly));
    QTest::keyClick(e.eName, Qt::Key_Return);  // Enter outside the text is OK
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(alarm->FAlarmName, "Tea ");
  EXPECT_EQ(Bits(alarm->FWhen), Bits(EncodeDate(2024, 12, 24) + EncodeTime(7, 30, 15, 0)));
  EXPECT_EQ(alarm->FSound, "");
  EXPECT_FALSE(alarm->FArmed);
  EXPECT_EQ(alarm->FReminder, "Buy\r\nmilk");
  EXPECT_EQ(alarm->FRepeat, Kind(RepeatKind::Weekly));
}

TEST_F(EditAlarmTest, CancelEscAndTheCloseBoxChangeNothing) {
  const struct {
    const char* how;
    std::function<void(TfmEditAlarm&)> close;
  } ways[] = {
      {"Cancel", [](TfmEditAlarm& e) { QTest::mouseClick(e.bCancel, Qt::LeftButton); }},
      {"Esc", [](TfmEditAlarm& e) { QTest::keyClick(e.focusWidget(), Qt::Key_Escape); }},
      {"close box", [](TfmEditAlarm& e) { e.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Talarm* alarm = Add("Keep me", RepeatKind::Hourly);
    alarm->FReminder = "text";
    const TDateTime when = alarm->FWhen;
    const bool ok = Edit(alarm, [&way](TfmEditAlarm& e) {
      e.eName->setText("changed");
      e.dtTime->setTime(QTime(1, 2, 3));
      QTest::mouseClick(e.cbEnabled, Qt::LeftButton);
      e.mReminder->setPlainText("other");
      e.cbRepeat->setCurrentIndex(0);
      way.close(e);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(alarm->FAlarmName, "Keep me");
    EXPECT_EQ(Bits(alarm->FWhen), Bits(when));
    EXPECT_TRUE(alarm->FArmed);
    EXPECT_EQ(alarm->FReminder, "text");
    EXPECT_EQ(alarm->FRepeat, Kind(RepeatKind::Hourly));
    EXPECT_TRUE(alarms.FLoadDone) << "the scheduler works again";
  }
  EXPECT_EQ(Edits, 3);
}

TEST_F(EditAlarmTest, NothingFiresWhileTheDialogIsOpenAndADueAlarmFiresRightAfter) {
  Talarm* other = Add("due meanwhile");
  other->FReminder = "other";
  Talarm* edited = Add("edited");
  edited->FReminder = "edited";
  const bool ok = Edit(edited, [this, other, edited](TfmEditAlarm& e) {
    EXPECT_FALSE(alarms.FLoadDone);
    clock.Value += 2 * kMinute;  // both are due now
    CheckAlarms(&alarms);
    EXPECT_FALSE(other->FFiring);
    EXPECT_FALSE(edited->FFiring);
    ClickOk(e);
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(alarms.FLoadDone);
  CheckAlarms(&alarms);
  ASSERT_TRUE(other->FFiring);
  ASSERT_TRUE(edited->FFiring) << "a new alarm's preset time passed while it was edited";
  for (Talarm* alarm : {other, edited}) alarm->FReminderForm->ClickClose();
  ProcessEvents();
}

// Editing closes the alarm's open reminder first, for good, even when the edit is cancelled.
TEST_F(EditAlarmTest, EditingAFiringAlarmClosesItsReminderFirst) {
  const TDateTime due = clock.Value - kMinute;
  const struct {
    RepeatKind kind;
    RepeatKind shown;
    bool armed;
    TDateTime when;
  } cases[] = {
      {RepeatKind::DeleteAfterTrigger, RepeatKind::NoRepeat, false, due},
      {RepeatKind::Daily, RepeatKind::Daily, true, due + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Kind(c.kind));
    Talarm* alarm = Add("firing", c.kind);
    alarm->FReminder = "open";
    alarm->FWhen = due;
    FireAlarm(alarm);
    QPointer<QObject> reminder = dynamic_cast<QObject*>(alarm->FReminderForm);
    ASSERT_TRUE(reminder);
    const int count = alarms.Count();
    const bool ok = Edit(alarm, [&](TfmEditAlarm& e) {
      EXPECT_FALSE(alarm->FFiring);
      EXPECT_EQ(alarm->FReminderForm, nullptr);
      EXPECT_EQ(e.cbRepeat->currentIndex(), Kind(c.shown));
      EXPECT_EQ(e.cbEnabled->isChecked(), c.armed);
      EXPECT_EQ(e.dtDate->date(), QDate(2024, 3, c.when == due ? 5 : 6));
      QTest::mouseClick(e.bCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    ProcessEvents();
    EXPECT_FALSE(reminder) << "the reminder window is gone";
    EXPECT_EQ(alarms.Count(), count) << "not deleted";
    EXPECT_EQ(alarm->FRepeat, Kind(c.shown));
    EXPECT_EQ(alarm->FArmed, c.armed);
    EXPECT_EQ(alarm->FWhen, c.when);
  }
}

// The preview button follows the path box only when the focus leaves it, after Browse, or on
// a click of "Play sound:"; the box and Browse follow the check box.
TEST_F(EditAlarmTest, TheSoundRules) {
  Talarm* alarm = Add("sound");
  alarm->FSound = Tone("a.wav", 0.2);
  const bool ok = Edit(alarm, [](TfmEditAlarm& e) {
    QTest::mouseClick(e.cbSound, Qt::LeftButton);
    EXPECT_FALSE(e.cbSound->isChecked());
    EXPECT_FALSE(e.eSound->isEnabled());
    EXPECT_FALSE(e.bBrowseSnd->isEnabled());
    EXPECT_TRUE(e.bPlay->isEnabled()) << "the preview goes by the path alone";

    QTest::mouseClick(e.cbSound, Qt::LeftButton);
    EXPECT_TRUE(e.eSound->isEnabled());
    EXPECT_TRUE(e.bBrowseSnd->isEnabled());
    e.eSound->setFocus();
    e.eSound->selectAll();
    QTest::keyClick(e.eSound, Qt::Key_Delete);
    EXPECT_EQ(e.eSound->text(), "");
    EXPECT_TRUE(e.bPlay->isEnabled()) << "typing alone changes nothing";
    e.bOk->setFocus();
    EXPECT_FALSE(e.bPlay->isEnabled()) << "the focus left the path";

    e.eSound->setFocus();
    QTest::keyClicks(e.eSound, "/tmp/x.wav");
    EXPECT_FALSE(e.bPlay->isEnabled());
    QTest::mouseClick(e.cbSound, Qt::LeftButton);  // the click moves no focus but applies the rules
    EXPECT_TRUE(e.bPlay->isEnabled());
    QTest::mouseClick(e.cbSound, Qt::LeftButton);
    ClickOk(e);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(alarm->FSound, "/tmp/x.wav");
}

TEST_F(EditAlarmTest, BrowseProposesThePathOrOpensInTheSystemSounds) {
  QDir(dir.path()).mkpath("share/sounds");
  QDir(dir.path()).mkpath("other");
  const QString sounds = dir.filePath("share/sounds");
  const std::string chosen = Tone("other/chosen.wav", 0.1);
  const std::string proposed = Tone("proposed.wav", 0.1);
  ScopedEnv dataDirs("XDG_DATA_DIRS", dir.filePath("none").toStdString() + ":" +
                                          dir.filePath("share").toStdString());

  Talarm* alarm = Add("browse");
  std::vector<QString> seenFolders;
  std::vector<QStringList> seenFiles;
  // The file dialog: what it shows is recorded, then it is answered as a person would.
  std::function<bool(QFileDialog&)> answer;
  OnFiles = [&](QFileDialog& d) {
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d.nameFilters(),
              QStringList({"Media files (*.wav *.snd *.au *.aif *.aifc *.aiff *.wma *.mp3 *.mid "
                           "*.rmi *.midi *.asx *.wax *.m3u *.mpe *.mpg *.mpeg *.mp2 *.mpe *.mpa "
                           "*.m1v *.asf *.wm *.wma *.wmv)",
                           "All files (may not play correctly) (*)"}));
    EXPECT_TRUE(d.nameFilters().first().startsWith(d.selectedNameFilter() + " (*.wav"))
        << "the first is preselected, shown without its patterns";
    seenFolders.push_back(d.directory().absolutePath());
    seenFiles.push_back(d.selectedFiles());
    return answer(d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  const bool ok = Edit(alarm, [&](TfmEditAlarm& e) {
    QTest::mouseClick(e.cbSound, Qt::LeftButton);
    // An empty path: the system's sounds. The person picks a file elsewhere.
    answer = [&](QFileDialog& d) {
      d.selectFile(QString::fromStdString(chosen));
      static_cast<QDialog&>(d).accept();  // the file dialog's own check that the file exists
      return d.result() == QDialog::Accepted;
    };
    QTest::mouseClick(e.bBrowseSnd, Qt::LeftButton);
    EXPECT_EQ(e.eSound->text().toStdString(), chosen) << "the full path";
    EXPECT_TRUE(e.bPlay->isEnabled());

    // A path in the box is proposed; cancelling keeps the box as it was.
    e.eSound->setText(QString::fromStdString(proposed));
    answer = [](QFileDialog&) { return false; };
    QTest::mouseClick(e.bBrowseSnd, Qt::LeftButton);
    EXPECT_EQ(e.eSound->text().toStdString(), proposed);

    // An empty path again, with no sounds folder on this system: the dialog stays where it
    // was last. Cancelling updates the preview button from the box.
    e.eSound->clear();
    e.bPlay->setEnabled(true);
    ScopedEnv noSounds("XDG_DATA_DIRS", dir.filePath("none").toStdString());
    QTest::mouseClick(e.bBrowseSnd, Qt::LeftButton);
    EXPECT_FALSE(e.bPlay->isEnabled());
    ClickOk(e);
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(FileDialogs, 3);
  EXPECT_EQ(seenFolders[0], sounds);
  EXPECT_EQ(seenFolders[1], dir.path()) << "the proposed file's folder";
  EXPECT_EQ(seenFiles[1], QStringList{QString::fromStdString(proposed)});
  EXPECT_EQ(seenFolders[2], dir.path()) << "remembered from the last use";
  EXPECT_EQ(alarm->FSound, "");
}

TEST_F(EditAlarmTest, APreviewPlaysToItsEndAndPutsTheButtonUp) {
  Talarm* alarm = Add("preview");
  alarm->FSound = Tone("short.wav", 0.3);
  Edit(alarm, [this](TfmEditAlarm& e) {
    QTest::mouseClick(e.bPlay, Qt::LeftButton);
    EXPECT_TRUE(e.bPlay->isChecked());
    EXPECT_EQ(e.mp->Mode(), TMPModes::mpPlaying);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor went with the open";
    EXPECT_TRUE(QTest::qWaitFor([&e] { return !e.bPlay->isChecked(); }, 5000))
        << "the end of the sound puts the button up by itself";
    EXPECT_NE(e.mp->Mode(), TMPModes::mpPlaying);
    EXPECT_FALSE(e.mp->Notify);

    // A second click while it plays stops it.
    QTest::mouseClick(e.bPlay, Qt::LeftButton);
    EXPECT_EQ(e.mp->Mode(), TMPModes::mpPlaying);
    QTest::mouseClick(e.bPlay, Qt::LeftButton);
    EXPECT_FALSE(e.bPlay->isChecked());
    EXPECT_NE(e.mp->Mode(), TMPModes::mpPlaying);
    QTest::qWait(50);  // the stop's report comes and goes
    EXPECT_FALSE(e.bPlay->isChecked());
    EXPECT_TRUE(messages.Boxes.empty());
    ClickOk(e);
  });
}

TEST_F(EditAlarmTest, ClosingTheDialogStopsThePreview) {
  Talarm* alarm = Add("preview");
  alarm->FSound = Tone("long.wav", 10);
  editor->EnsureControls();
  TMediaPlayer* player = editor->mp;
  Edit(alarm, [player](TfmEditAlarm& e) {
    QTest::mouseClick(e.bPlay, Qt::LeftButton);
    ASSERT_EQ(player->Mode(), TMPModes::mpPlaying);
    QTest::mouseClick(e.bCancel, Qt::LeftButton);
  });
  EXPECT_EQ(player->Mode(), TMPModes::mpNotReady) << "stopped and closed";
  EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->bPlay->isChecked(); }, 2000));
}

TEST_F(EditAlarmTest, APreviewThatCannotOpenSaysWhyAndPutsTheButtonUp) {
  const std::string missing = dir.filePath("gone.wav").toStdString();
  std::string playerText;
  {
    TMediaPlayer probe;
    probe.FileName = missing;
    try {
      probe.Open();
    } catch (const EMCIDeviceError& e) {
      playerText = e.what();
    }
  }
  ASSERT_FALSE(playerText.empty());

  bool busyDuringTheBox = false;
  SetMessageBoxHook([&](const TMessageBoxRequest& r) {
    messages.Boxes.push_back(r);
    const QCursor* cursor = QApplication::overrideCursor();
    busyDuringTheBox = cursor && cursor->shape() == Qt::WaitCursor;
    return IDOK;
  });
  for (const std::string& path : {missing, std::string()}) {
    SCOPED_TRACE(path);
    messages.Boxes.clear();
    Talarm* alarm = Add("preview");
    alarm->FSound = path.empty() ? "x" : path;
    Edit(alarm, [&path](TfmEditAlarm& e) {
      // An empty path can be previewed when the box was emptied without leaving it.
      if (path.empty()) e.eSound->clear();
      QTest::mouseClick(e.bPlay, Qt::LeftButton);
      EXPECT_FALSE(e.bPlay->isChecked());
      EXPECT_TRUE(e.isVisible()) << "the dialog stays open";
      ClickOk(e);
    });
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].Caption, "ERROR playing sound");
    EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONERROR);
    EXPECT_EQ(messages.Boxes[0].Text, path.empty() ? "No sound file name given." : playerText);
    EXPECT_TRUE(busyDuringTheBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
}  // namespace vd::test
