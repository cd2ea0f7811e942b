// The alarms window loads the alarms when it is created and saves them when it closes;
// failures reach the user as message boxes and never stop the program. With the editor it
// lists, adds, edits, enables, disables and deletes alarms.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "AccessibleNames.h"
#include "GuiFixtures.h"
#include "RunShown.h"
#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"
#include "alarms/RepeatKind.h"
#include "alarms/TfmAlarms.h"
#include "alarms/TfmEditAlarm.h"
#include "alarms/TfmReminder.h"
#include "clock/TForm1.h"
#include "settings/SettingsStore.h"

namespace vd::test {
namespace {

// Each test gets a fresh settings store under a temporary config home, a clock fixed at one value,
// and a recorder that takes message boxes. The fields are built before SetUp runs and destroyed
// after TearDown, so the store and clock outlive the window.
class AlarmsWindowTest : public ::testing::Test {
 protected:
  // SetUp replaces the global SettingsStore with a new one. Because `home` is a member and is
  // already built, the default store opens beneath that temporary home, as the read-only death
  // test's paths show.
  void SetUp() override { SettingsStore = std::make_unique<TRegistry>(); }
  // The window is destroyed before the store, so anything the window does while it is torn down
  // still finds a store. ProcessEvents then runs the events posted during teardown, so they cannot
  // reach the next test.
  void TearDown() override {
    window.reset();
    SettingsStore.reset();
    ProcessEvents();
  }
  // StoreAlarms writes the raw bytes as the binary value "Alarms". The true argument to OpenKey
  // lets it create the key. The key is closed before any window reads it.
  void StoreAlarms(const std::vector<std::uint8_t>& bytes) {
    SettingsStore->OpenKey(SettingsKey, true);
    SettingsStore->WriteBinaryData("Alarms", bytes.data(), static_cast<int>(bytes.size()));
    SettingsStore->CloseKey();
  }
  // TwoAlarms serialises a collection named "first" then "second", in that order. These are the
  // bytes that LoadAlarms reads back, so loading them yields the same two alarms at indexes 0 and
  // 1.
  std::vector<std::uint8_t> TwoAlarms() {
    Talarms alarms;
    NewAlarm(&alarms)->FAlarmName = "first";
    NewAlarm(&alarms)->FAlarmName = "second";
    return WriteAlarmsTo(&alarms);
  }

  // The temporary directory the settings file lives under. Its Path() is what the read-only test
  // locks with chmod.
  TempConfigHome home;
  // The clock stays fixed, so derived times match exactly. For example, clock.Value - 1.0 / 1440
  // is one minute earlier, because the date-time counts in days.
  FixedClock clock{45000.25};
  // Collects the message boxes shown while it exists. Tests check each box's Text, Caption and
  // Flags instead of a dialog appearing.
  MessageRecorder messages;
  // The window is held by pointer so each test chooses when it is built. Building it is what loads
  // the alarms from the store.
  std::unique_ptr<TfmAlarms> window;
};

// Both stored alarms load in their stored order with no message box. FLoadDone marks the load as
// finished.
TEST_F(AlarmsWindowTest, LoadsTheStoredAlarmsWithoutAWord) {
  StoreAlarms(TwoAlarms());
  window = std::make_unique<TfmAlarms>();
  // ASSERT rather than EXPECT, so Items(1) below is never read out of range.
  ASSERT_EQ(window->FAlarms->Count(), 2);
  EXPECT_EQ(window->FAlarms->Items(1)->FAlarmName, "second");
  EXPECT_TRUE(window->FAlarms->FLoadDone);
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(AlarmsWindowTest, ADamagedValueIsReportedAndWhatWasReadWorks) {
  std::vector<std::uint8_t> bytes = TwoAlarms();
  bytes.resize(bytes.size() - 5);  // cut inside the second record
  StoreAlarms(bytes);
  // Building the window reads the cut value. The read fails partway through the second record.
  window = std::make_unique<TfmAlarms>();
  // Exactly one box: the failed load is reported once, not once per alarm.
  ASSERT_EQ(messages.Boxes.size(), 1u);
  EXPECT_EQ(messages.Boxes[0].Text, "Stream read error");
  EXPECT_EQ(messages.Boxes[0].Caption, "ERROR loading data from the registry");
  EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONERROR);
  // The alarm being read when the cut struck is kept, and the scheduler works.
  EXPECT_EQ(window->FAlarms->Count(), 2);
  // The flag is set even after the error, so a damaged store does not leave the load unfinished.
  EXPECT_TRUE(window->FAlarms->FLoadDone);
}

// A string where binary data belongs. The error text names the value "Alarms".
TEST_F(AlarmsWindowTest, AlarmsOfTheWrongTypeAreReportedByName) {
  SettingsStore->OpenKey(SettingsKey, true);
  SettingsStore->WriteString("Alarms", "not binary");
  SettingsStore->CloseKey();
  window = std::make_unique<TfmAlarms>();
  ASSERT_EQ(messages.Boxes.size(), 1u);
  EXPECT_EQ(messages.Boxes[0].Text, "Invalid data type for 'Alarms'");
  EXPECT_TRUE(window->FAlarms->FLoadDone);
}

// Close both hides the window and saves. Reading the store back into a separate collection checks
// what was written, not the window's memory. The store starts empty, so the added alarm is the
// only one.
TEST_F(AlarmsWindowTest, ClosingSavesAndHides) {
  window = std::make_unique<TfmAlarms>();
  NewAlarm(window->FAlarms.get())->FAlarmName = "added";
  window->show();
  window->Close();
  EXPECT_FALSE(window->isVisible());
  Talarms loaded;
  LoadAlarms(&loaded);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Items(0)->FAlarmName, "added");
}

TEST_F(AlarmsWindowTest, WithoutAKeyToWriteIntoTheSaveEndsSilently) {
  window = std::make_unique<TfmAlarms>();
  // The store is swapped only after the window has loaded. The new one points under /proc, where
  // no key can be created, so the save on Close has nowhere to write and shows no message.
  SettingsStore = std::make_unique<TRegistry>("/proc/velvetdial/registry.db");
  window->show();
  window->Close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(messages.Boxes.empty());
}

// The child of a death test: a store the user may read but not write. Root ignores
// permission bits, so the child gives up root before it opens the store.
void CloseOverAReadOnlyStore(const std::string& home) {
  // fail writes the reason to stderr, which is unbuffered, and exits with 1. _Exit skips atexit
  // handlers and static destructors, so the child ends without tearing anything down.
  const auto fail = [](const std::string& what) {
    std::fprintf(stderr, "read-only close: %s\n", what.c_str());
    std::_Exit(1);
  };
  {
    // A first write, while the store is still writable, creates the directory and file for the
    // chmod calls below to lock. The store is destroyed at the block's end, before any permission
    // changes.
    TRegistry store;
    store.OpenKey(SettingsKey, true);
    store.WriteString("TimeFormat", "hh:mm");
  }
  // The home is left readable and enterable by anyone, so the id the child drops to can still
  // reach the store. Mode 0555 stops new files in the directory, and 0444 stops writes to the
  // file.
  chmod(home.c_str(), 0755);
  chmod((home + "/VelvetDial").c_str(), 0555);
  chmod((home + "/VelvetDial/registry.db").c_str(), 0444);
  // The group changes before the user, because once setuid gives up root, setgid is no longer
  // allowed. This only happens when the child runs as root.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  // The store is opened after the drop, so it carries the child's reduced permissions.
  SettingsStore = std::make_unique<TRegistry>();
  MessageRecorder messages;
  // Reading is still allowed, so the window loads normally. Only the save on Close meets the
  // read-only file.
  TfmAlarms window;
  window.show();
  window.Close();
  // The checks call fail instead of using EXPECT, since only the child's exit code reaches the
  // parent.
  if (window.isVisible()) fail("the window stayed open");
  if (messages.Boxes.size() != 1) fail("expected one message");
  if (messages.Boxes[0].Text != "Failed to set data for 'Alarms'") fail(messages.Boxes[0].Text);
  if (messages.Boxes[0].Caption != "ERROR saving data to the registry")
    fail(messages.Boxes[0].Caption);
  if (messages.Boxes[0].Flags != MB_ICONERROR) fail("no error icon");
  // Exit code 0 is the only way this child passes.
  std::_Exit(0);
}

TEST_F(AlarmsWindowTest, ASaveThatIsRefusedIsReportedAndTheWindowStillCloses) {
  // A plain fork copies only the calling thread. The "threadsafe" style re-executes the test
  // binary for the child, so the child starts with its own fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An empty pattern accepts any stderr. Only exit code 0 passes.
  EXPECT_EXIT(CloseOverAReadOnlyStore(home.Path()), ::testing::ExitedWithCode(0), "");
}

TEST_F(AlarmsWindowTest, TheClockTickFiresDueAlarms) {
  window = std::make_unique<TfmAlarms>();
  // The clock form's timer reaches the alarms through this global, as the tick firing this
  // window's alarm shows. It is cleared at the end so later tests see no freed window.
  fmAlarms = window.get();
  Talarm* alarm = NewAlarm(window->FAlarms.get());
  alarm->FReminder = "Tea";
  // One minute before the fixed clock, so the alarm is due at the first check.
  alarm->FWhen = clock.Value - 1.0 / 1440;
  {
    // These recorders are scoped to the clock form. Whatever the form shows while it exists goes
    // to them, not to the fixture's recorder.
    MessageRecorder quiet;
    ModalAnswer terms;
    TForm1 form;
    // One tick is called directly instead of waiting for the timer to run.
    form.tmrTimer();
    EXPECT_TRUE(alarm->FFiring);
    ASSERT_NE(alarm->FReminderForm, nullptr);
    // The cast confirms the open form is the real reminder window, not some other implementation.
    auto* reminder = dynamic_cast<TfmReminder*>(alarm->FReminderForm);
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible());
    // Close on the reminder ends the firing. The checks after the block run once the clock form is
    // gone.
    alarm->FReminderForm->ClickClose();
  }
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_FALSE(alarm->FArmed);  // no repeat: disarmed
  fmAlarms = nullptr;
}

// Destroying the window while a reminder is open removes the reminder without going through the
// close path. That path would advance, disarm or report the alarm.
TEST_F(AlarmsWindowTest, RemindersStillOpenAtTheEndGoWithoutTheirClosePath) {
  window = std::make_unique<TfmAlarms>();
  Talarm* alarm = NewAlarm(window->FAlarms.get());
  alarm->FReminder = "still open";
  alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::Daily);
  // A daily alarm that is due now. Had the close path run, FWhen would have moved on by a day.
  alarm->FWhen = clock.Value;
  // CheckAlarms is called directly, so no clock form is needed to fire it.
  window->CheckAlarms();
  // The QPointer becomes null when the reminder is destroyed. That is how the test sees the
  // reminder went.
  QPointer<QObject> reminder = dynamic_cast<QObject*>(alarm->FReminderForm);
  ASSERT_TRUE(reminder);

  int changes = 0;
  // Counts change notifications. Zero is expected, because the collection going away is not a
  // change to report.
  window->FAlarms->OnAlarmsChanged = [&changes] { ++changes; };
  // The alarm goes with the collection; what it holds is read as its reminder goes, first.
  struct {
    bool seen = false, firing = true, armed = false;
    TAlarmReminderWindow* form = nullptr;
    TDateTime when = 0;
  } atReminderEnd;
  // The lambda captures by reference and reads the alarm only inside the destroyed signal. The
  // alarm itself is freed with the collection when the window is reset.
  QObject::connect(reminder, &QObject::destroyed, [&] {
    atReminderEnd = {true, alarm->FFiring, alarm->FArmed, alarm->FReminderForm, alarm->FWhen};
  });
  // Destroying the window destroys its collection, its alarms and the open reminder.
  window.reset();
  ProcessEvents();
  EXPECT_FALSE(reminder);
  ASSERT_TRUE(atReminderEnd.seen);
  EXPECT_FALSE(atReminderEnd.firing);
  EXPECT_EQ(atReminderEnd.form, nullptr);
  // Still armed: the close path, which would disarm or advance the alarm, never ran.
  EXPECT_TRUE(atReminderEnd.armed);
  EXPECT_EQ(atReminderEnd.when, clock.Value) << "not advanced: it fires again at the next start";
  EXPECT_EQ(changes, 0);
}

// While the list is shown it follows what the reminders do to their alarms.
TEST_F(AlarmsWindowTest, TheShownListFollowsOkSnoozeAndDelete) {
  window = std::make_unique<TfmAlarms>();
  // Each alarm is a minute overdue and has a reminder. The names sort a, b, c, so the rows follow
  // the order the alarms were added.
  const auto add = [&](const char* name) {
    Talarm* alarm = NewAlarm(window->FAlarms.get());
    alarm->FAlarmName = name;
    alarm->FReminder = name;
    alarm->FWhen = clock.Value - 1.0 / 1440;
    return alarm;
  };
  Talarm* ok = add("a ok");
  Talarm* snoozed = add("b snooze");
  Talarm* deleted = add("c delete");
  window->show();
  QTreeWidget* lv = window->findChild<QTreeWidget*>("lv");
  ASSERT_TRUE(lv);
  // A missing row reads "(no row)", so a failed lookup appears in the failure text instead of
  // crashing.
  const auto cell = [lv](int row, int column) {
    QTreeWidgetItem* item = lv->topLevelItem(row);
    return item ? item->text(column) : QString("(no row)");
  };
  ASSERT_EQ(lv->topLevelItemCount(), 3);
  ASSERT_EQ(cell(0, 1), "Yes");
  // The time shown before the snooze, kept to prove the cell changes.
  const QString snoozedWhen = cell(1, 2);

  // One check fires all three alarms, each with its own reminder open.
  window->CheckAlarms();
  ASSERT_TRUE(ok->FFiring && snoozed->FFiring && deleted->FFiring);
  // The lambda returns void, as fatal assertions require. A failed ASSERT ends only the lambda,
  // not the test.
  const auto click = [](Talarm* alarm, const char* button) {
    auto* reminder = dynamic_cast<TfmReminder*>(alarm->FReminderForm);
    ASSERT_TRUE(reminder);
    QTest::mouseClick(reminder->findChild<QPushButton*>(button), Qt::LeftButton);
  };

  // Closing a reminder with no repeat disarms its alarm. The open list redraws the row without
  // being asked.
  click(ok, "bClose");
  EXPECT_EQ(cell(0, 1), "No") << "no repeat: shown disarmed";
  // Snooze moves FWhen. The cell must show the new time, formatted exactly as DateTimeToStr
  // formats it.
  click(snoozed, "bSnooze");
  EXPECT_NE(cell(1, 2), snoozedWhen);
  EXPECT_EQ(cell(1, 2).toStdString(), DateTimeToStr(snoozed->FWhen));
  // StopFiring with true removes the alarm. The list drops that row, and the other two keep their
  // order.
  StopFiring(deleted, true);
  EXPECT_EQ(lv->topLevelItemCount(), 2);
  EXPECT_EQ(cell(0, 0), "a ok");
  EXPECT_EQ(cell(1, 0), "b snooze");
  window->hide();
}

// The list window with the real editor: the modal hook runs the editor's own modal loop,
// where the test acts as a person would.
class AlarmsListTest : public AlarmsWindowTest {
 protected:
  void SetUp() override {
    AlarmsWindowTest::SetUp();
    // Called before any window of this fixture is built.
    ClearLeftoverQuit();
    // The editor is built and published in fmEditAlarm before the list window, because the list
    // takes its repeat labels from the editor.
    editor = std::make_unique<TfmEditAlarm>();
    fmEditAlarm = editor.get();
    window = std::make_unique<TfmAlarms>();
    fmAlarms = window.get();
    // EnsureControls builds the controls now, so the list pointer can be taken before the window
    // is ever shown.
    window->EnsureControls();
    lv = window->lv;
    // Every modal dialog run goes through this hook. It checks the dialog is this editor, records
    // the alarm being edited, and lets OnEditor act inside the running dialog. RunShown's result
    // becomes the dialog's result.
    SetModalHook([this](QDialog& dialog) {
      EXPECT_EQ(&dialog, editor.get());
      return RunShown(dialog, [this] {
        // FAlarm is recorded while the editor is shown. For Add, this is the new alarm already in
        // the collection.
        Edited.push_back(editor->FAlarm);
        OnEditor(*editor);
      });
    });
  }
  // Teardown runs in reverse order of SetUp. The hook is removed first, and each global is cleared
  // before the object it points to is freed.
  void TearDown() override {
    SetModalHook({});
    fmAlarms = nullptr;
    window.reset();
    fmEditAlarm = nullptr;
    editor.reset();
    AlarmsWindowTest::TearDown();
  }

  // Appends a named alarm. The repeat kind is stored as its byte value in FRepeat.
  Talarm* Add(const char* name, RepeatKind kind = RepeatKind::NoRepeat) {
    Talarm* alarm = NewAlarm(window->FAlarms.get());
    alarm->FAlarmName = name;
    alarm->FRepeat = static_cast<std::uint8_t>(kind);
    return alarm;
  }
  QString Cell(int row, int column) const {
    QTreeWidgetItem* item = lv->topLevelItem(row);
    return item ? item->text(column) : QString("(no row)");
  }
  // Column 0 read from top to bottom, which is the sorted order the list shows.
  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) names << lv->topLevelItem(i)->text(0);
    return names;
  }
  // Returns -1 with no selection. The list is single-selection, so the first selected item is the
  // only one.
  int SelectedRow() const {
    const auto rows = lv->selectedItems();
    return rows.isEmpty() ? -1 : lv->indexOfTopLevelItem(rows.first());
  }
  // The centre of the row, in viewport coordinates, which is the frame the viewport's mouse events
  // use.
  QPoint RowPoint(int row) const { return lv->visualItemRect(lv->topLevelItem(row)).center(); }
  void ClickRow(int row) { QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, RowPoint(row)); }
  void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // As the platform delivers one: a click, then the second press as a double click.
  void DoubleClick(QPoint at) {
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(lv->viewport(), Qt::LeftButton, {}, at);
  }
  // The state with an empty selection: no row selected, no FSelected, and Edit, Delete and Enabled
  // all disabled, with Enabled unchecked.
  void ExpectNothingSelected() {
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(window->FSelected, nullptr);
    EXPECT_FALSE(window->aEdit->isEnabled());
    EXPECT_FALSE(window->aDelete->isEnabled());
    EXPECT_FALSE(window->aEnable->isEnabled());
    EXPECT_FALSE(window->aEnable->isChecked());
  }
  // These are static so they can be stored in OnEditor directly.
  static void ClickOk(TfmEditAlarm& e) { QTest::mouseClick(e.bOk, Qt::LeftButton); }
  static void ClickCancel(TfmEditAlarm& e) { QTest::mouseClick(e.bCancel, Qt::LeftButton); }

  std::unique_ptr<TfmEditAlarm> editor;
  QTreeWidget* lv = nullptr;
  // By default the editor is cancelled, so tests that never set OnEditor change no alarm through
  // it.
  std::function<void(TfmEditAlarm&)> OnEditor = ClickCancel;
  // One entry for each time the editor was shown, in the order shown.
  std::vector<Talarm*> Edited;
};

TEST_F(AlarmsListTest, TheWindowAsDesigned) {
  EXPECT_EQ(window->objectName(), "fmAlarms");
  EXPECT_EQ(window->windowTitle(), "Alarms and reminders");
  // Outer sizes less the designed frame (4-pixel borders, a 19-pixel caption).
  EXPECT_EQ(window->pos(), QPoint(649, 288));
  EXPECT_EQ(window->size(), QSize(478, 297));
  EXPECT_EQ(window->minimumSize(), QSize(242, 123));
  EXPECT_EQ(window->font().family(), "Verdana");
  EXPECT_EQ(window->font().pixelSize(), 11);

  // The toolbar: five buttons and a separator, captions under 16 x 16 pictures.
  QToolBar* tb1 = window->tb1;
  EXPECT_EQ(tb1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(tb1->iconSize(), QSize(16, 16));
  EXPECT_EQ(tb1->font().pixelSize(), 9);
  const QList<QAction*> onBar = tb1->actions();
  ASSERT_EQ(onBar.size(), 6);
  EXPECT_TRUE(onBar[4]->isSeparator());
  // The separator is a real widget, 8 pixels wide, held as ToolButton3.
  EXPECT_EQ(tb1->widgetForAction(onBar[4]), window->ToolButton3);
  EXPECT_EQ(window->ToolButton3->width(), 8);
  // Each button's action, caption, and the index of its picture in Img.
  const struct {
    QToolButton* button;
    const char* name;
    QAction* action;
    const char* caption;
    int image;
  } buttons[] = {
      {window->ToolButton1, "ToolButton1", window->aAdd, "Add", 4},
      {window->ToolButton5, "ToolButton5", window->aEdit, "Edit", 0},
      {window->ToolButton2, "ToolButton2", window->aDelete, "Delete", 1},
      {window->bEnabled, "bEnabled", window->aEnable, "Enabled", 2},
      {window->ToolButton4, "ToolButton4", window->aClose, "Close", 3},
  };
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const auto& b = buttons[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button->objectName(), b.name);
    // The bar holds Add, Edit, Delete, Enabled, the separator, then Close. Index 4 is skipped, so
    // Close is compared at 5.
    EXPECT_EQ(onBar[i < 4 ? i : 5], b.action);
    EXPECT_EQ(b.button->defaultAction(), b.action);
    EXPECT_EQ(b.button->size(), QSize(47, 35));
    EXPECT_EQ(b.action->text(), b.caption);
    // The pictures are compared as rendered 16 x 16 images, because icons themselves have no
    // equality.
    EXPECT_EQ(b.action->icon().pixmap(16, 16).toImage(),
              window->Img[b.image].pixmap(16, 16).toImage());
  }
  EXPECT_TRUE(window->bEnabled->isCheckable());
  EXPECT_TRUE(window->aEnable->isCheckable());
  // Five pictures of their own: 16 x 16, drawn, and each different.
  ASSERT_EQ(window->Img.size(), 5);
  // Each picture is compared with every earlier one, so all ten pairs must differ.
  for (int i = 0; i < 5; ++i) {
    const QImage image = window->Img[i].pixmap(16, 16).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_FALSE(image.isNull());
    for (int j = 0; j < i; ++j) EXPECT_NE(image, window->Img[j].pixmap(16, 16).toImage());
  }

  // The list: six columns, whole rows, one row at most.
  QStringList headers;
  std::vector<int> widths;
  for (int i = 0; i < lv->columnCount(); ++i) {
    headers << lv->headerItem()->text(i);
    widths.push_back(lv->header()->sectionSize(i));
  }
  EXPECT_EQ(headers,
            QStringList({"Name", "Enabled", "Date / Time", "Repeat", "Sound", "Reminder"}));
  EXPECT_EQ(widths, std::vector<int>({100, 60, 150, 100, 50, 150}));
  EXPECT_EQ(lv->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(lv->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(window->StatusBar1->height(), 19);

  // The popup menu shares the actions; its second entry reads "Edit".
  QStringList entries;
  for (QAction* a : window->pm->actions()) entries << a->text();
  EXPECT_EQ(entries, QStringList({"Add", "Edit", "Delete", "Enabled", "Close"}));
  // The popup's fourth entry is the same action object as the toolbar's Enabled. Enabling or
  // checking one changes the other.
  EXPECT_EQ(window->pm->actions()[3], window->aEnable);

  // No alarms: an empty list; only Add and Close work.
  window->show();
  EXPECT_EQ(lv->topLevelItemCount(), 0);
  EXPECT_TRUE(window->aAdd->isEnabled());
  EXPECT_TRUE(window->aClose->isEnabled());
  ExpectNothingSelected();
  EXPECT_TRUE(window->StatusBar1->currentMessage().isEmpty());
}

TEST_F(AlarmsListTest, RowsShowEveryFieldSortedByNameInTheLanguagesOrder) {
  // Sets en_US for the whole test and restores the system locale on every exit, including a failed
  // ASSERT. Sorting and date text depend on the locale.
  struct DefaultLocale {
    DefaultLocale() { QLocale::setDefault(QLocale("en_US")); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
  } english;
  // Alarm b is daily, with a sound and a two-line reminder. Alarm a is disarmed, has an unknown
  // repeat byte and a midnight date. Alarm C keeps the defaults.
  Talarm* b = Add("b", RepeatKind::Daily);
  b->FSound = "/sounds/bell.wav";
  b->FReminder = "first line\r\nsecond line";
  Talarm* a = Add("a");
  a->FRepeat = 42;  // only a damaged store gives this
  a->FArmed = false;
  a->FWhen = EncodeDate(2024, 3, 6);  // midnight
  Add("C");
  window->show();
  // Byte order would put the capital first.
  EXPECT_EQ(Names(), QStringList({"a", "b", "C"}));

  EXPECT_EQ(Cell(0, 1), "No");
  EXPECT_EQ(Cell(0, 2).toStdString(), DateTimeToStr(a->FWhen));
  EXPECT_FALSE(Cell(0, 2).contains(':')) << "the date alone at midnight";
  EXPECT_EQ(Cell(0, 3), "") << "no label for a kind outside the list";
  EXPECT_EQ(Cell(0, 4), "-");
  EXPECT_EQ(Cell(0, 5), "-");
  EXPECT_EQ(Cell(1, 1), "Yes");
  EXPECT_EQ(Cell(1, 2).toStdString(), DateTimeToStr(b->FWhen));
  EXPECT_EQ(Cell(1, 3), "Daily");
  EXPECT_EQ(Cell(1, 4), "/sounds/bell.wav");
  EXPECT_TRUE(Cell(1, 5).startsWith("first line") && Cell(1, 5).endsWith("second line"));
  EXPECT_FALSE(Cell(1, 5).contains('\n')) << "several lines show in one line";
  EXPECT_EQ(Cell(2, 3), "No repeat");

  // The labels are the editor's: without it there are none.
  editor->EnsureControls();
  // Renaming the editor's combo entry changes the Daily label after a refresh. This shows the list
  // reads its labels from the editor's combo, indexed by the repeat kind.
  editor->cbRepeat->setItemText(6, "Every day");
  window->RefreshList();
  EXPECT_EQ(Cell(1, 3), "Every day");
  // Without a published editor the label is empty. The pointer is restored before TearDown clears
  // it again.
  fmEditAlarm = nullptr;
  window->RefreshList();
  EXPECT_EQ(Cell(1, 3), "");
  fmEditAlarm = editor.get();
}

TEST_F(AlarmsListTest, RowToolTipsShowTheTextsAsTyped) {
  Talarm* a = Add("a");
  a->FSound = "/sounds/<b>bell</b>.wav";
  // Markup and an image tag, which a rich-text tool tip would render instead of showing.
  a->FReminder = "<u>milk</u> <img src=\"/etc/passwd\">\r\nand bread";
  Add("b");
  window->show();
  // A tool tip goes through Qt's guess at rich text, as the desktop shows it.
  const auto shown = [](const QString& tip) {
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
      document.setHtml(tip);
    else
      document.setPlainText(tip);
    // Qt turns line breaks into LineSeparator in plain text. Replacing it with '\n' lets the
    // two-line reminder compare directly.
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
  };
  // The text shown equals the text typed, markup included.
  EXPECT_EQ(shown(lv->topLevelItem(0)->toolTip(4)), "/sounds/<b>bell</b>.wav");
  EXPECT_EQ(shown(lv->topLevelItem(0)->toolTip(5)),
            "<u>milk</u> <img src=\"/etc/passwd\">\nand bread");
  // An empty field gives no tool tip at all, not an empty one.
  EXPECT_EQ(lv->topLevelItem(1)->toolTip(4), "") << "no sound, no tool tip";
  EXPECT_EQ(lv->topLevelItem(1)->toolTip(5), "");
}

TEST_F(AlarmsListTest, ARenameKeepsTheSelectedPositionNotTheAlarm) {
  Add("alpha");
  Talarm* beta = Add("beta");
  Talarm* gamma = Add("gamma");
  gamma->FArmed = false;
  window->show();
  // Row 1 is beta, because the rows sort alphabetically.
  ClickRow(1);
  ASSERT_EQ(window->FSelected, beta);
  EXPECT_TRUE(window->aEnable->isChecked());
  OnEditor = [](TfmEditAlarm& e) {
    QTest::keyClicks(e.eName, "zeta");
    ClickOk(e);
  };
  Click(window->ToolButton5);
  ASSERT_EQ(Edited, std::vector<Talarm*>{beta});
  EXPECT_EQ(beta->FAlarmName, "zeta");
  // Renamed, beta sorts last. The selection stays at row 1, which now holds gamma.
  EXPECT_EQ(Names(), QStringList({"alpha", "gamma", "zeta"}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(window->FSelected, gamma);
  EXPECT_FALSE(window->aEnable->isChecked()) << "the state of the alarm now selected";
}

TEST_F(AlarmsListTest, DeletingSelectsTheRowThatTookItsPlaceWithoutAQuestion) {
  // Each round clears the alarms and rebuilds the list, so deleting the first, middle and last row
  // each start from the same three rows.
  for (int deleted : {0, 1, 2}) {
    SCOPED_TRACE(deleted);
    window->FAlarms->Clear();
    Add("a");
    Add("b");
    Add("c");
    window->show();
    QStringList names = Names();
    ClickRow(deleted);
    // This is the Delete button. No confirmation box is expected.
    Click(window->ToolButton2);
    names.removeAt(deleted);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(window->FAlarms->Count(), 2);
    if (deleted < 2) {
      EXPECT_EQ(SelectedRow(), deleted);
      ASSERT_NE(window->FSelected, nullptr);
      EXPECT_EQ(QString::fromStdString(window->FSelected->FAlarmName), names[deleted]);
      EXPECT_TRUE(window->aDelete->isEnabled());
    } else {
      ExpectNothingSelected();  // the last row went
    }
    window->hide();
  }
  EXPECT_TRUE(Edited.empty());
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(AlarmsListTest, DeletingAnAlarmWhoseReminderIsOpenClosesItAndDeletesTheAlarm) {
  Talarm* firing = Add("daily", RepeatKind::Daily);
  firing->FReminder = "open";
  firing->FWhen = clock.Value;
  // Due a day later, so only the first alarm fires.
  Add("other")->FWhen = clock.Value + 1;
  window->CheckAlarms();
  QPointer<QObject> reminder = dynamic_cast<QObject*>(firing->FReminderForm);
  ASSERT_TRUE(reminder);
  window->show();
  ClickRow(0);
  ASSERT_EQ(window->FSelected, firing);
  Click(window->ToolButton2);
  // Events run so the reminder's closing finishes before the QPointer is checked.
  ProcessEvents();
  EXPECT_FALSE(reminder);
  ASSERT_EQ(window->FAlarms->Count(), 1) << "deleted, not moved on a day";
  EXPECT_EQ(window->FAlarms->Items(0)->FAlarmName, "other");
  EXPECT_EQ(Names(), QStringList({"other"}));
  // The remaining row takes the deleted row's place and is selected.
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(AlarmsListTest, AddWithOkListsTheNewAlarm) {
  Add("a");
  window->show();
  OnEditor = [](TfmEditAlarm& e) {
    // The editor opens on a new alarm's defaults: "Noname", enabled.
    EXPECT_EQ(e.eName->text(), "Noname");
    EXPECT_TRUE(e.cbEnabled->isChecked());
    QTest::keyClicks(e.eName, "new");
    ClickOk(e);
  };
  Click(window->ToolButton1);
  ASSERT_EQ(window->FAlarms->Count(), 2);
  Talarm* added = window->FAlarms->Items(1);
  EXPECT_EQ(Edited, std::vector<Talarm*>{added});
  EXPECT_EQ(Names(), QStringList({"a", "new"}));
  // A new alarm is set one minute after the fixed clock.
  EXPECT_EQ(added->FWhen, clock.Value + 1.0 / 1440);
}

TEST_F(AlarmsListTest, CancelInAddLeavesNoTrace) {
  Talarm* a = Add("A");
  Talarm* z = Add("Z");
  window->show();
  ClickRow(1);
  Click(window->ToolButton1);
  ASSERT_EQ(Edited.size(), 1u);
  EXPECT_EQ(window->FAlarms->Count(), 2);
  EXPECT_EQ(Names(), QStringList({"A", "Z"}));
  // Cancel leaves both the collection and the selection as they were.
  EXPECT_EQ(window->FSelected, z);

  // A reminder that ends by itself while the editor is open rebuilds the list, with the
  // new alarm in the selected position; Cancel must not leave it there.
  a->FReminder = "A";
  a->FWhen = clock.Value;
  window->CheckAlarms();
  ASSERT_TRUE(a->FFiring);
  // The reminder is closed while the editor is open. The list rebuilds with the unconfirmed alarm
  // in the selected position, and Cancel must take it away again.
  OnEditor = [&](TfmEditAlarm& e) {
    a->FReminderForm->ClickClose();
    EXPECT_EQ(Names(), QStringList({"A", "Noname", "Z"}));
    EXPECT_EQ(window->FSelected, e.FAlarm);
    ClickCancel(e);
  };
  Click(window->ToolButton1);
  EXPECT_EQ(window->FAlarms->Count(), 2);
  EXPECT_EQ(Names(), QStringList({"A", "Z"}));
  EXPECT_EQ(window->FSelected, z);
  EXPECT_EQ(Cell(0, 1), "No") << "the reminder's repeat rule shows";
  // Events run so the closed reminder finishes going before teardown.
  ProcessEvents();
}

// Until the editor is confirmed, the new alarm is no alarm of the user's: a save meanwhile
// (the two-minute one, or the one at the end when the session ends) leaves it out.
TEST_F(AlarmsListTest, AnAlarmStillBeingAddedIsNeverStored) {
  Add("kept");
  window->show();
  std::vector<std::string> storedMeanwhile;
  OnEditor = [&](TfmEditAlarm& e) {
    EXPECT_EQ(window->FAlarms->Count(), 2) << "the new alarm is in the collection";
    // A save in the middle of the edit, read back into a separate collection to see exactly what
    // was stored.
    SaveAlarms(window->FAlarms.get());
    Talarms stored;
    LoadAlarms(&stored);
    for (int i = 0; i < stored.Count(); ++i) storedMeanwhile.push_back(stored.Items(i)->FAlarmName);
    QTest::keyClicks(e.eName, "new");
    ClickOk(e);
  };
  Click(window->ToolButton1);
  // Only the confirmed alarm was stored. The one still being added was not.
  EXPECT_EQ(storedMeanwhile, std::vector<std::string>{"kept"});
  // Confirmed, it is an alarm like any other.
  SaveAlarms(window->FAlarms.get());
  Talarms stored;
  LoadAlarms(&stored);
  ASSERT_EQ(stored.Count(), 2);
  EXPECT_EQ(stored.Items(1)->FAlarmName, "new");
}

TEST_F(AlarmsListTest, DisablingAnIdleAlarmStopsItAndEnablingItAgainKeepsItsTime) {
  Talarm* alarm = Add("idle");
  alarm->FReminder = "text";
  // The time before disabling, to show that enabling again does not move it.
  const TDateTime when = alarm->FWhen;
  window->show();
  ClickRow(0);
  ASSERT_TRUE(window->bEnabled->isChecked());
  Click(window->bEnabled);
  EXPECT_FALSE(alarm->FArmed);
  EXPECT_EQ(Cell(0, 1), "No");
  EXPECT_FALSE(window->bEnabled->isChecked());
  EXPECT_FALSE(window->aEnable->isChecked()) << "and so the menu entry";
  // Two minutes on, past the alarm's time. Disabled, it still does not fire.
  clock.Value += 2.0 / 1440;
  window->CheckAlarms();
  EXPECT_FALSE(alarm->FFiring);

  Click(window->bEnabled);
  EXPECT_TRUE(alarm->FArmed);
  // Enabling keeps the stored time instead of moving it to the future.
  EXPECT_EQ(alarm->FWhen, when);
  EXPECT_EQ(Cell(0, 1), "Yes");
  EXPECT_TRUE(window->bEnabled->isChecked());
  window->CheckAlarms();
  ASSERT_TRUE(alarm->FFiring) << "its time has passed: it fires at the next check";
  // The reminder is closed and events are run, so it is gone before teardown.
  alarm->FReminderForm->ClickClose();
  ProcessEvents();
}

TEST_F(AlarmsListTest, DisablingAnAlarmWhoseReminderIsOpenClosesItFirst) {
  // For each case: the repeat kind before disabling, the kind after, and how many days FWhen
  // moves. Delete-after-trigger is kept but becomes no-repeat, and a daily alarm moves one day.
  const struct {
    RepeatKind kind;
    RepeatKind after;
    double daysOn;
  } cases[] = {
      {RepeatKind::DeleteAfterTrigger, RepeatKind::NoRepeat, 0},
      {RepeatKind::NoRepeat, RepeatKind::NoRepeat, 0},
      {RepeatKind::Daily, RepeatKind::Daily, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    window->FAlarms->Clear();
    Talarm* alarm = Add("firing", c.kind);
    alarm->FReminder = "open";
    alarm->FWhen = clock.Value;
    Add("later")->FWhen = clock.Value + 1;
    window->CheckAlarms();
    QPointer<QObject> reminder = dynamic_cast<QObject*>(alarm->FReminderForm);
    ASSERT_TRUE(reminder);
    window->show();
    ClickRow(0);
    window->pm->actions()[3]->trigger();  // "Enabled" in the popup menu
    ProcessEvents();
    EXPECT_FALSE(reminder);
    ASSERT_EQ(window->FAlarms->Count(), 2) << "kept";
    EXPECT_FALSE(alarm->FArmed);
    EXPECT_EQ(alarm->FRepeat, static_cast<std::uint8_t>(c.after));
    // Daily moves the time by one day. The other kinds stay at the clock's value.
    EXPECT_EQ(alarm->FWhen, clock.Value + c.daysOn);
    EXPECT_EQ(Cell(0, 1), "No");
    EXPECT_FALSE(window->aEnable->isChecked());
    window->hide();
  }
}

TEST_F(AlarmsListTest, ADoubleClickEditsTheRowAndOnEmptySpaceDoesNothing) {
  Add("a");
  Talarm* b = Add("b");
  window->show();
  DoubleClick(RowPoint(1));
  EXPECT_EQ(Edited, std::vector<Talarm*>{b});

  ClickRow(0);
  ASSERT_NE(window->FSelected, nullptr);
  // A point 5 pixels above the viewport's bottom, below both rows, as the next line asserts.
  const QPoint empty(10, lv->viewport()->height() - 5);
  ASSERT_EQ(lv->itemAt(empty), nullptr);
  DoubleClick(empty);
  EXPECT_EQ(Edited.size(), 1u) << "no editor";
  // A double click on empty space clears the selection and opens no editor.
  ExpectNothingSelected();
}

// What a screen reader says: each button its caption, the list its name, and each row whole,
// every cell after its column's name.
TEST_F(AlarmsListTest, TheListAndItsButtonsSayWhatTheyAre) {
  Talarm* tea = Add("Tea", RepeatKind::Daily);
  tea->FReminder = "Kettle\r\non";
  window->show();
  // An empty result is the pass.
  EXPECT_EQ(UnnamedOrSharedNames(*window), "");
  EXPECT_EQ(AccessibleNames(*window), (std::map<std::string, std::string>{{"ToolButton1", "Add"},
                                                                          {"ToolButton5", "Edit"},
                                                                          {"ToolButton2", "Delete"},
                                                                          {"bEnabled", "Enabled"},
                                                                          {"ToolButton4", "Close"},
                                                                          {"lv", "Alarms"}}));
  ProcessEvents();  // the rows are laid out
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lv);
  ASSERT_TRUE(list && list->tableInterface());
  // The row's name is read from its first cell in the list's accessible table.
  QAccessibleInterface* row = list->tableInterface()->cellAt(0, 0);
  ASSERT_NE(row, nullptr);
  // The reminder's CR LF reads as ", ", so the whole row is spoken in one line.
  EXPECT_EQ(row->text(QAccessible::Name).toStdString(),
            "Tea, Enabled: Yes, Date / Time: " + DateTimeToStr(tea->FWhen) +
                ", Repeat: Daily, Sound: -, Reminder: Kettle, on");
}

// ---- without a mouse -----------------------------------------------------------------------

// The window shown and active, as the clock's menu shows it.
void ShowActive(TfmAlarms& window) {
  // Show is the window's own method, the one the clock's menu calls.
  window.Show();
  // Waits until the window is active, so key presses reach it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The window active again after a dialog, as a window manager makes it (offscreen, nothing
// does): its keys go to the control that had the focus in it.
void Reactivate(TfmAlarms& window) {
  // Activation is set directly, so the window's focused control receives keys again.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(window.isActiveWindow());
}

// The key goes to whatever has focus, as a keyboard press would. The function fails if nothing has
// focus.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  QTest::keyClick(focused, Qt::Key(key), modifiers);
}

TEST_F(AlarmsListTest, TheListHasTheFocusAndTheFirstArrowKeySelectsTheFirstRow) {
  Add("b");
  Talarm* a = Add("a");
  ShowActive(*window);
  // On show, the list has the focus even though nothing is selected.
  EXPECT_EQ(QApplication::focusWidget(), lv);
  ExpectNothingSelected();
  // The first Down selects "a", the first row in sorted order, though it was added second.
  Press(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(window->FSelected, a);

  // Shown again after a close: the list has the focus again.
  Press(Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), lv);
  window->Close();
  window->Show();
  EXPECT_EQ(window->focusWidget(), lv);
}

// A style whose menus leave Space alone, as some desktops' styles do.
class NoSpaceInMenus : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    // Only the Space-activates hint changes. Every other hint goes to the base style.
    if (hint == SH_Menu_SpaceActivatesItem) return 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// With the list's menu open, the keys are the menu's: Delete and Space do nothing to the row
// beneath, Return and Space pick the highlighted entry and close the menu, whatever the style
// says of Space in menus (the menu shows Space beside "Enabled"). "Enabled" stays as Return
// left it, which a Space taken by the list beneath would have toggled back.
TEST_F(AlarmsListTest, TheOpenMenuKeepsTheListsKeys) {
  Talarm* a = Add("a");
  NoSpaceInMenus style;
  window->pm->setStyle(&style);
  // The menu lets the style go before it ends, however the test ends.
  const std::unique_ptr<QMenu, void (*)(QMenu*)> restore(window->pm,
                                                         [](QMenu* m) { m->setStyle(nullptr); });
  // Confirms the proxy is in effect on the menu before the test relies on it.
  ASSERT_FALSE(
      window->pm->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, window->pm));
  ShowActive(*window);
  Press(Qt::Key_Down);
  ASSERT_EQ(window->FSelected, a);
  // Pops the menu over the list, waits until it is shown, then highlights the entry. The ASSERT
  // inside is caught by ASSERT_NO_FATAL_FAILURE at each call.
  const auto openMenuAt = [this](QAction* entry) {
    window->pm->popup(lv->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->pm));
    window->pm->setActiveAction(entry);
  };
  // Return should flip this once. A Space reaching the list would flip it back.
  const bool enabled = a->FArmed;
  ASSERT_NO_FATAL_FAILURE(openMenuAt(window->aEnable));
  QTest::keyClick(window->pm, Qt::Key_Delete);
  EXPECT_EQ(window->FAlarms->Count(), 1) << "Delete went to the list beneath the menu";
  QTest::keyClick(window->pm, Qt::Key_Return);
  EXPECT_FALSE(window->pm->isVisible());
  EXPECT_NE(a->FArmed, enabled) << "the highlighted entry was not picked once";

  // With Edit highlighted, Space picks Edit and opens the editor, which the default handler
  // cancels.
  ASSERT_NO_FATAL_FAILURE(openMenuAt(window->aEdit));
  QTest::keyClick(window->pm, Qt::Key_Space);
  EXPECT_NE(a->FArmed, enabled) << "Space went to the list beneath the menu";
  EXPECT_NE(Cell(0, 1), enabled ? "Yes" : "No") << "the row says what the alarm is";
  // Whatever the style says of Space in menus.
  EXPECT_EQ(Edited, std::vector<Talarm*>{a}) << "Space did not pick the highlighted entry";
  EXPECT_FALSE(window->pm->isVisible());
  // Closed, the menu gives the keys back to the list.
  Reactivate(*window);
  // With the menu closed, Delete reaches the list and removes the only alarm.
  Press(Qt::Key_Delete);
  EXPECT_EQ(window->FAlarms->Count(), 0);
}

// One key with its modifiers, and what it should do to the selected row.
struct RowKeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  enum { Edits, Adds, TogglesEnabled, Deletes, Closes } does;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RowKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class AlarmsListKeyTest : public AlarmsListTest,
                          public ::testing::WithParamInterface<RowKeyCase> {};

// Each key does what its action does, with the second of three rows selected on the list.
TEST_P(AlarmsListKeyTest, ActsOnTheSelectedRow) {
  const RowKeyCase& c = GetParam();
  Add("alpha");
  Talarm* beta = Add("beta");
  Add("gamma");
  ShowActive(*window);
  Press(Qt::Key_Down);
  // The first Down selects row 0 and the second selects row 1, beta.
  Press(Qt::Key_Down);
  ASSERT_EQ(window->FSelected, beta);
  Press(c.key, c.modifiers);
  switch (c.does) {
    case RowKeyCase::Edits:
      EXPECT_EQ(Edited, std::vector<Talarm*>{beta});
      EXPECT_EQ(window->FAlarms->Count(), 3);
      break;
    case RowKeyCase::Adds:
      ASSERT_EQ(Edited.size(), 1u);
      EXPECT_NE(Edited[0], beta);
      EXPECT_EQ(window->FAlarms->Count(), 3) << "cancelled: no trace";
      break;
    case RowKeyCase::TogglesEnabled:
      EXPECT_FALSE(beta->FArmed);
      EXPECT_EQ(Cell(1, 1), "No");
      EXPECT_FALSE(window->bEnabled->isChecked());
      // Pressed again to check the key switches the alarm back on.
      Press(c.key, c.modifiers);
      EXPECT_TRUE(beta->FArmed);
      EXPECT_EQ(Cell(1, 1), "Yes");
      break;
    case RowKeyCase::Deletes:
      EXPECT_EQ(Names(), QStringList({"alpha", "gamma"}));
      EXPECT_TRUE(messages.Boxes.empty()) << "no question";
      EXPECT_EQ(SelectedRow(), 1) << "the row that took its place";
      break;
    // Escape closes the window and saves, just as Close does.
    case RowKeyCase::Closes: {
      EXPECT_FALSE(window->isVisible());
      Talarms saved;
      LoadAlarms(&saved);
      EXPECT_EQ(saved.Count(), 3) << "saved as Close saves";
      break;
    }
  }
  // Only the Edit and Add keys open the editor.
  if (c.does != RowKeyCase::Edits && c.does != RowKeyCase::Adds) EXPECT_TRUE(Edited.empty());
  // After every key except Escape, the focus stays on the list.
  if (c.does != RowKeyCase::Closes) EXPECT_EQ(window->focusWidget(), lv);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AlarmsListKeyTest,
    ::testing::Values(RowKeyCase{"Return", Qt::Key_Return, {}, RowKeyCase::Edits},
                      RowKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier,
                                 RowKeyCase::Edits},
                      RowKeyCase{"F2", Qt::Key_F2, {}, RowKeyCase::Edits},
                      RowKeyCase{"CtrlN", Qt::Key_N, Qt::ControlModifier, RowKeyCase::Adds},
                      RowKeyCase{"Insert", Qt::Key_Insert, {}, RowKeyCase::Adds},
                      RowKeyCase{"Space", Qt::Key_Space, {}, RowKeyCase::TogglesEnabled},
                      RowKeyCase{"Delete", Qt::Key_Delete, {}, RowKeyCase::Deletes},
                      RowKeyCase{"Escape", Qt::Key_Escape, {}, RowKeyCase::Closes}));

TEST_F(AlarmsListTest, TabReachesEveryToolbarButtonThatWorksAndSpaceOrReturnPressesIt) {
  Talarm* a = Add("a");
  ShowActive(*window);
  // Nothing selected: Edit, Delete and Enabled are disabled and skipped.
  std::vector<QWidget*> visited;
  // Three Tabs from the list: the disabled buttons are skipped, and the focus wraps back to the
  // list.
  for (int i = 0; i < 3; ++i) {
    Press(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{window->ToolButton1, window->ToolButton4, lv}));

  Press(Qt::Key_Down);
  ASSERT_EQ(window->FSelected, a);
  visited.clear();
  // With a row selected, all five buttons are reached in bar order, then the list.
  for (int i = 0; i < 6; ++i) {
    Press(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited,
            (std::vector<QWidget*>{window->ToolButton1, window->ToolButton5, window->ToolButton2,
                                   window->bEnabled, window->ToolButton4, lv}));

  // On a button, the keys are the button's: Delete on "Add" deletes nothing, Space adds.
  window->ToolButton1->setFocus();
  Press(Qt::Key_Delete);
  EXPECT_EQ(window->FAlarms->Count(), 1);
  // Space on Add opens the editor, which is cancelled by default.
  Press(Qt::Key_Space);
  EXPECT_EQ(Edited.size(), 1u);
  Reactivate(*window);
  // After the dialog, the focus returns to the button that opened it.
  ASSERT_EQ(QApplication::focusWidget(), window->ToolButton1);
  Press(Qt::Key_Return);
  EXPECT_EQ(Edited.size(), 2u);
  Reactivate(*window);
  window->bEnabled->setFocus();
  // Space on Enabled disables the alarm. No dialog opens, so no reactivation follows.
  Press(Qt::Key_Space);
  EXPECT_FALSE(a->FArmed);
  window->ToolButton5->setFocus();
  // Return on Edit opens the editor on the selected alarm.
  Press(Qt::Key_Return);
  EXPECT_EQ(Edited.back(), a);
  Reactivate(*window);
  window->ToolButton4->setFocus();
  // Space on Close hides the window.
  Press(Qt::Key_Space);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace vd::test
