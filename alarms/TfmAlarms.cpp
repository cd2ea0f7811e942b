#include "alarms/TfmAlarms.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "alarms/AlarmStore.h"
#include "alarms/FireAlarm.h"
#include "alarms/RepeatKind.h"
#include "platform/FormatDateTime.h"
#include "platform/MessageBox.h"
#include "platform/TRegistry.h"

namespace vd {

TfmAlarms* fmAlarms = nullptr;

TfmAlarms::TfmAlarms() {
  setObjectName("fmAlarms");
  setWindowTitle("Alarms and reminders");
  move(649, 288);
  resize(486, 324);
  setMinimumSize(250, 150);

  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setRootIsDecorated(false);
  lv->setHeaderLabels({"Name", "Enabled", "Date / Time", "Repeat", "Sound", "Reminder"});
  const int widths[] = {100, 60, 150, 100, 50, 150};
  for (int i = 0; i < 6; ++i) lv->header()->resizeSection(i, widths[i]);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lv);

  FormCreate();
}

TfmAlarms::~TfmAlarms() {
  // Reminders still open at the end go with their alarms, without their close path: the
  // alarm keeps its time and fires again at the next start.
  if (FAlarms) {
    for (int i = 0; i < FAlarms->Count(); ++i) {
      Talarm* alarm = FAlarms->Items(i);
      delete dynamic_cast<QObject*>(alarm->FReminderForm);
      alarm->FReminderForm = nullptr;
      alarm->FFiring = false;
    }
  }
  if (fmAlarms == this) fmAlarms = nullptr;
}

void TfmAlarms::FormCreate() {
  FAlarms = std::make_unique<Talarms>();
  FAlarms->OnAlarmsChanged = [this] {
    if (isVisible()) RefreshList();
  };
  try {
    LoadAlarms(FAlarms.get());
    FAlarmsLoaded = true;
  } catch (const ERegistryUnreadable& e) {
    // The store is out of reach (locked by another program): the alarms in it are unknown,
    // not absent, and are read at a later save.
    MessageBox(e.what(), "ERROR loading data from the registry", MB_ICONERROR);
  } catch (const std::exception& e) {
    FAlarmsLoaded = true;
    MessageBox(e.what(), "ERROR loading data from the registry", MB_ICONERROR);
  }
  // Whatever was read is in force; the scheduler may work from here on.
  FAlarms->FLoadDone = true;
}

bool TfmAlarms::AlarmsLoaded() {
  if (FAlarmsLoaded) return true;
  const int before = FAlarms->Count();
  try {
    LoadAlarms(FAlarms.get());
    FAlarmsLoaded = true;
  } catch (const ERegistryUnreadable&) {
    return false;  // still out of reach; the user was told at start
  } catch (const std::exception& e) {
    FAlarmsLoaded = true;
    MessageBox(e.what(), "ERROR loading data from the registry", MB_ICONERROR);
  }
  if (FAlarms->Count() != before && isVisible()) RefreshList();
  return true;
}

void TfmAlarms::FormClose(TCloseAction&) {
  if (!AlarmsLoaded()) return;
  try {
    SaveAlarms(FAlarms.get());
  } catch (const std::exception& e) {
    MessageBox(e.what(), "ERROR saving data to the registry", MB_ICONERROR);
  }
}

void TfmAlarms::FormShow() {
  RefreshList();
}

void TfmAlarms::CheckAlarms() {
  vd::CheckAlarms(FAlarms.get());
}

void TfmAlarms::RefreshList() {
  lv->clear();
  for (int i = 0; i < FAlarms->Count(); ++i) {
    const Talarm* alarm = FAlarms->Items(i);
    const std::string repeat = alarm->FRepeat < RepeatKindLabels.size()
                                   ? std::string(RepeatKindLabels[alarm->FRepeat])
                                   : "";
    auto* row = new QTreeWidgetItem(QStringList{
        QString::fromStdString(alarm->FAlarmName), alarm->FArmed ? "Yes" : "No",
        QString::fromStdString(DateTimeToStr(alarm->FWhen)), QString::fromStdString(repeat),
        alarm->FSound.empty() ? "-" : QString::fromStdString(alarm->FSound),
        alarm->FReminder.empty() ? "-" : QString::fromStdString(alarm->FReminder)});
    lv->addTopLevelItem(row);
  }
  lv->sortItems(0, Qt::AscendingOrder);
}

}  // namespace vd
