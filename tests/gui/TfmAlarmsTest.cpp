// The alarms window loads the alarms when it is created and saves them when it closes;
// failures reach the user as message boxes and never stop the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "GuiFixtures.h"
#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"
#include "alarms/RepeatKind.h"
#include "alarms/TfmAlarms.h"
#include "alarms/TfmReminder.h"
#include "clock/TForm1.h"
#include "settings/SettingsStore.h"

namespace vd::test {
namespace {

class AlarmsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore = std::make_unique<TRegistry>(); }
  void TearDown() override {
    window.reset();
    SettingsStore.reset();
    ProcessEvents();
  }
  void StoreAlarms(const std::vector<std::uint8_t>& bytes) {
    SettingsStore->OpenKey(SettingsKey, true);
    SettingsStore->WriteBinaryData("Alarms", bytes.data(), static_cast<int>(bytes.size()));
    SettingsStore->CloseKey();
  }
  std::vector<std::uint8_t> TwoAlarms() {
    Talarms alarms;
    NewAlarm(&alarms)->FAlarmName = "first";
    NewAlarm(&alarms)->FAlarmName = "second";
    return WriteAlarmsTo(&alarms);
  }

  TempConfigHome home;
  FixedClock clock{45000.25};
  MessageRecorder messages;
  std::unique_ptr<TfmAlarms> window;
};

TEST_F(AlarmsWindowTest, LoadsTheStoredAlarmsWithoutAWord) {
  StoreAlarms(TwoAlarms());
  window = std::make_unique<TfmAlarms>();
  ASSERT_EQ(window->FAlarms->Count(), 2);
  EXPECT_EQ(window->FAlarms->Items(1)->FAlarmName, "second");
  EXPECT_TRUE(window->FAlarms->FLoadDone);
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(AlarmsWindowTest, ADamagedValueIsReportedAndWhatWasReadWorks) {
  std::vector<std::uint8_t> bytes = TwoAlarms();
  bytes.resize(bytes.size() - 5);  // cut inside the second record
  StoreAlarms(bytes);
  window = std::make_unique<TfmAlarms>();
  ASSERT_EQ(messages.Boxes.size(), 1u);
  EXPECT_EQ(messages.Boxes[0].Text, "Stream read error");
  EXPECT_EQ(messages.Boxes[0].Caption, "ERROR loading data from the registry");
  EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONERROR);
  // The alarm being read when the cut struck is kept, and the scheduler works.
  EXPECT_EQ(window->FAlarms->Count(), 2);
  EXPECT_TRUE(window->FAlarms->FLoadDone);
}

TEST_F(AlarmsWindowTest, AlarmsOfTheWrongTypeAreReportedByName) {
  SettingsStore->OpenKey(SettingsKey, true);
  SettingsStore->WriteString("Alarms", "not binary");
  SettingsStore->CloseKey();
  window = std::make_unique<TfmAlarms>();
  ASSERT_EQ(messages.Boxes.size(), 1u);
  EXPECT_EQ(messages.Boxes[0].Text, "Invalid data type for 'Alarms'");
  EXPECT_TRUE(window->FAlarms->FLoadDone);
}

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
  SettingsStore = std::make_unique<TRegistry>("/proc/velvetdial/registry.db");
  window->show();
  window->Close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(messages.Boxes.empty());
}

// The child of a death test: a store the user may read but not write. Root ignores
// permission bits, so the child gives up root before it opens the store.
void CloseOverAReadOnlyStore(const std::string& home) {
  const auto fail = [](const std::string& what) {
    std::fprintf(stderr, "read-only close: %s\n", what.c_str());
    std::_Exit(1);
  };
  {
    TRegistry store;
    store.OpenKey(SettingsKey, true);
    store.WriteString("TimeFormat", "hh:mm");
  }
  chmod(home.c_str(), 0755);
  chmod((home + "/VelvetDial").c_str(), 0555);
  chmod((home + "/VelvetDial/registry.db").c_str(), 0444);
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  SettingsStore = std::make_unique<TRegistry>();
  MessageRecorder messages;
  TfmAlarms window;
  window.show();
  window.Close();
  if (window.isVisible()) fail("the window stayed open");
  if (messages.Boxes.size() != 1) fail("expected one message");
  if (messages.Boxes[0].Text != "Failed to set data for 'Alarms'") fail(messages.Boxes[0].Text);
  if (messages.Boxes[0].Caption != "ERROR saving data to the registry")
    fail(messages.Boxes[0].Caption);
  if (messages.Boxes[0].Flags != MB_ICONERROR) fail("no error icon");
  std::_Exit(0);
}

TEST_F(AlarmsWindowTest, ASaveThatIsRefusedIsReportedAndTheWindowStillCloses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseOverAReadOnlyStore(home.Path()), ::testing::ExitedWithCode(0), "");
}

TEST_F(AlarmsWindowTest, TheClockTickFiresDueAlarms) {
  window = std::make_unique<TfmAlarms>();
  fmAlarms = window.get();
  Talarm* alarm = NewAlarm(window->FAlarms.get());
  alarm->FReminder = "Tea";
  alarm->FWhen = clock.Value - 1.0 / 1440;
  {
    MessageRecorder quiet;
    ModalAnswer terms;
    TForm1 form;
    form.tmrTimer();
    EXPECT_TRUE(alarm->FFiring);
    ASSERT_NE(alarm->FReminderForm, nullptr);
    auto* reminder = dynamic_cast<TfmReminder*>(alarm->FReminderForm);
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible());
    alarm->FReminderForm->ClickClose();
  }
  EXPECT_FALSE(alarm->FFiring);
  EXPECT_FALSE(alarm->FArmed);  // no repeat: disarmed
  fmAlarms = nullptr;
}

TEST_F(AlarmsWindowTest, RemindersStillOpenAtTheEndGoWithoutTheirClosePath) {
  window = std::make_unique<TfmAlarms>();
  Talarm* alarm = NewAlarm(window->FAlarms.get());
  alarm->FReminder = "still open";
  alarm->FRepeat = static_cast<std::uint8_t>(RepeatKind::Daily);
  alarm->FWhen = clock.Value;
  window->CheckAlarms();
  QPointer<QObject> reminder = dynamic_cast<QObject*>(alarm->FReminderForm);
  ASSERT_TRUE(reminder);

  int changes = 0;
  window->FAlarms->OnAlarmsChanged = [&changes] { ++changes; };
  // The alarm goes with the collection; what it holds is read as its reminder goes, first.
  struct {
    bool seen = false, firing = true, armed = false;
    TAlarmReminderWindow* form = nullptr;
    TDateTime when = 0;
  } atReminderEnd;
  QObject::connect(reminder, &QObject::destroyed, [&] {
    atReminderEnd = {true, alarm->FFiring, alarm->FArmed, alarm->FReminderForm, alarm->FWhen};
  });
  window.reset();
  ProcessEvents();
  EXPECT_FALSE(reminder);
  ASSERT_TRUE(atReminderEnd.seen);
  EXPECT_FALSE(atReminderEnd.firing);
  EXPECT_EQ(atReminderEnd.form, nullptr);
  EXPECT_TRUE(atReminderEnd.armed);
  EXPECT_EQ(atReminderEnd.when, clock.Value) << "not advanced: it fires again at the next start";
  EXPECT_EQ(changes, 0);
}

// While the list is shown it follows what the reminders do to their alarms.
TEST_F(AlarmsWindowTest, TheShownListFollowsOkSnoozeAndDelete) {
  window = std::make_unique<TfmAlarms>();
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
  const auto cell = [lv](int row, int column) {
    QTreeWidgetItem* item = lv->topLevelItem(row);
    return item ? item->text(column) : QString("(no row)");
  };
  ASSERT_EQ(lv->topLevelItemCount(), 3);
  ASSERT_EQ(cell(0, 1), "Yes");
  const QString snoozedWhen = cell(1, 2);

  window->CheckAlarms();
  ASSERT_TRUE(ok->FFiring && snoozed->FFiring && deleted->FFiring);
  const auto click = [](Talarm* alarm, const char* button) {
    auto* reminder = dynamic_cast<TfmReminder*>(alarm->FReminderForm);
    ASSERT_TRUE(reminder);
    QTest::mouseClick(reminder->findChild<QPushButton*>(button), Qt::LeftButton);
  };

  click(ok, "bClose");
  EXPECT_EQ(cell(0, 1), "No") << "no repeat: shown disarmed";
  click(snoozed, "bSnooze");
  EXPECT_NE(cell(1, 2), snoozedWhen);
  EXPECT_EQ(cell(1, 2).toStdString(), DateTimeToStr(snoozed->FWhen));
  StopFiring(deleted, true);
  EXPECT_EQ(lv->topLevelItemCount(), 2);
  EXPECT_EQ(cell(0, 0), "a ok");
  EXPECT_EQ(cell(1, 0), "b snooze");
  window->hide();
}

}  // namespace
}  // namespace vd::test
