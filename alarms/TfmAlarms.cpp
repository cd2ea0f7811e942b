#include "alarms/TfmAlarms.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "alarms/AlarmPictures.h"
#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"
#include "alarms/FireAlarm.h"
#include "alarms/ReminderText.h"
#include "alarms/TAnchoredControls.h"
#include "alarms/TfmEditAlarm.h"
#include "platform/desktop/TScreenWatch.h"
#include "platform/store/TRegistry.h"
#include "platform/widgets/MessageBox.h"

namespace vd {

TfmAlarms* fmAlarms = nullptr;

namespace {

const QSize kDesignedSize(486, 324);
const QSize kMinimumSize(250, 150);

// A reminder of several lines shows in its one cell as one line, each break marked.
QString OneLine(const std::string& text) {
  QString line = ReminderTextShown(text);
  line.replace(u'\r', u'\n');
  return line.replace(u'\n', QStringLiteral(" \u21B5 "));
}

// A tool tip that shows the text exactly as typed: Qt takes a tool tip that looks like markup
// for rich text, which would underline a "<u>" in a reminder or load a file an "<img>" names.
QString PlainToolTip(const QString& text) {
  return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString TextOrDash(const std::string& text) {
  return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
}

}  // namespace

// A dialog to the window manager: X11 keeps only a dialog or a tool window above the window
// it belongs to (the clock), never a plain window.
TfmAlarms::TfmAlarms()
    : TForm(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName("fmAlarms");
  setWindowTitle("Alarms and reminders");
  move(649, 288);
  resize(kDesignedSize - kDesignedFrame);
  // The designed place lies off a small screen, or off a screen that has gone.
  new TScreenWatch(this, true);
  setMinimumSize(kMinimumSize - kDesignedFrame);
  QFont verdana(QStringLiteral("Verdana"));
  verdana.setPixelSize(11);
  setFont(verdana);
  // The alarms are loaded now, as the clock checks them from its first tick; the controls
  // wait for the first showing.
  FormCreate();
}

void TfmAlarms::CreateControls() {
  Img = AlarmListImages();
  CreateActions();
  CreateToolBar();
  CreateList();
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(19);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tb1);
  layout->addWidget(lv);
  layout->addWidget(StatusBar1);

  // Tab runs left to right along the toolbar, then into the list.
  QWidget* order[] = {ToolButton1, ToolButton5, ToolButton2, bEnabled, ToolButton4, lv};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

TfmAlarms::~TfmAlarms() {
  FormDestroy();
  if (fmAlarms == this) fmAlarms = nullptr;
}

void TfmAlarms::CreateActions() {
  const auto action = [this](const char* name, const char* caption, int image,
                             void (TfmAlarms::*handler)()) {
    auto* a = new QAction(Img.value(image), QString::fromLatin1(caption), this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  aAdd = action("aAdd", "Add", 4, &TfmAlarms::aAddExecute);
  aEdit = action("aEdit", "Edit", 0, &TfmAlarms::aEditExecute);
  aDelete = action("aDelete", "Delete", 1, &TfmAlarms::aDeleteExecute);
  aClose = action("aClose", "Close", 3, &TfmAlarms::aCloseExecute);
  // Checkable: a click flips the check before the handler runs, which sees the new state.
  aEnable = action("aEnable", "Enabled", 2, &TfmAlarms::aEnableExecute);
  aEnable->setCheckable(true);
  for (QAction* a : {aEdit, aDelete, aEnable}) a->setEnabled(false);

  // The keys of the desktop's lists. Adding and closing work anywhere in the window; the
  // keys for the selected row work on the list (and on the action's own button), as
  // elsewhere Return and Space belong to the control that has the focus.
  aAdd->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)});
  aClose->setShortcut(QKeySequence(Qt::Key_Escape));
  aEdit->setShortcuts(
      {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_F2)});
  aDelete->setShortcut(QKeySequence(QKeySequence::Delete));
  aEnable->setShortcut(QKeySequence(Qt::Key_Space));
  for (QAction* a : {aEdit, aDelete, aEnable}) a->setShortcutContext(Qt::WidgetShortcut);

  pm = new QMenu(this);
  pm->setObjectName("pm");
  pm->addActions({aAdd, aEdit, aDelete, aEnable, aClose});
}

void TfmAlarms::CreateToolBar() {
  tb1 = new QToolBar(this);
  tb1->setObjectName("tb1");
  tb1->setMovable(false);
  tb1->setFloatable(false);
  tb1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tb1->setIconSize(QSize(16, 16));
  tb1->setContentsMargins(2, 2, 2, 2);
  QFont captions(QStringLiteral("Verdana"));
  captions.setPixelSize(9);
  tb1->setFont(captions);
  const auto button = [this](QAction* action, const char* name) {
    tb1->addAction(action);
    auto* b = qobject_cast<QToolButton*>(tb1->widgetForAction(action));
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(47, 35);
    // Reached with Tab, pressed with Space or Return.
    b->setFocusPolicy(Qt::TabFocus);
    b->installEventFilter(this);
    return b;
  };
  ToolButton1 = button(aAdd, "ToolButton1");
  ToolButton5 = button(aEdit, "ToolButton5");
  ToolButton2 = button(aDelete, "ToolButton2");
  bEnabled = button(aEnable, "bEnabled");
  ToolButton3 = tb1->widgetForAction(tb1->addSeparator());
  ToolButton3->setObjectName("ToolButton3");
  ToolButton3->setFixedWidth(8);
  ToolButton4 = button(aClose, "ToolButton4");
}

void TfmAlarms::CreateList() {
  lv = new QTreeWidget(this);
  lv->setObjectName("lv");
  lv->setRootIsDecorated(false);
  lv->setItemsExpandable(false);
  lv->setUniformRowHeights(true);
  lv->setAllColumnsShowFocus(true);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setSelectionMode(QAbstractItemView::SingleSelection);
  lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv->setHeaderLabels({"Name", "Enabled", "Date / Time", "Repeat", "Sound", "Reminder"});
  lv->header()->setStretchLastSection(false);
  lv->header()->setSectionsClickable(false);
  const int widths[] = {100, 60, 150, 100, 50, 150};
  for (int i = 0; i < 6; ++i) lv->header()->resizeSection(i, widths[i]);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pm->popup(lv->viewport()->mapToGlobal(pos)); });
  connect(lv, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> rows = lv->selectedItems();
    if (rows.isEmpty())
      lvSelectItem(nullptr, false);
    else
      lvSelectItem(rows.first(), true);
  });
  lv->viewport()->installEventFilter(this);
  lv->addActions({aEdit, aDelete, aEnable});
  // While the menu is open its keys are its own: the list keeps the focus beneath it, and its
  // Space or Delete would act on the row, not on the menu's entry.
  connect(pm, &QMenu::aboutToShow, this, [this] {
    for (QAction* a : {aEdit, aDelete, aEnable}) lv->removeAction(a);
  });
  connect(pm, &QMenu::aboutToHide, this, [this] { lv->addActions({aEdit, aDelete, aEnable}); });
  // Space picks the highlighted entry, as Return does, whatever the style says of menus.
  pm->installEventFilter(this);
  // What a screen reader says for the list and each of its rows.
  lv->setAccessibleName("Alarms");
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
  // The keys work on the list from the start.
  lv->setFocus();
}

void TfmAlarms::FormDestroy() {
  // The rows name alarms that are about to go: no selection may reach them any more.
  if (lv) {
    lv->blockSignals(true);
    lv->clear();
  }
  FSelected = nullptr;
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
  FAlarms.reset();
}

void TfmAlarms::CheckAlarms() {
  vd::CheckAlarms(FAlarms.get());
}

Talarm* TfmAlarms::AlarmOf(const QTreeWidgetItem* item) {
  return item ? static_cast<Talarm*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

bool TfmAlarms::HasRowFor(const Talarm* alarm) const {
  if (!lv) return false;
  for (int i = 0; i < lv->topLevelItemCount(); ++i)
    if (AlarmOf(lv->topLevelItem(i)) == alarm) return true;
  return false;
}

void TfmAlarms::RefreshList() {
  EnsureControls();
  const QList<QTreeWidgetItem*> selected = lv->selectedItems();
  const int position = selected.isEmpty() ? -1 : lv->indexOfTopLevelItem(selected.first());

  lv->setUpdatesEnabled(false);
  // Removing the selected row is a loss of the selection like any other: SelectAlarm(none)
  // runs before any row goes, so the selection never names an alarm without a row.
  lv->clearSelection();
  lv->clear();
  QList<QTreeWidgetItem*> rows;
  std::exception_ptr failure;
  try {
    for (int i = 0; i < FAlarms->Count(); ++i) {
      Talarm* alarm = FAlarms->Items(i);
      auto* row = new QTreeWidgetItem(QStringList{
          QString::fromStdString(alarm->FAlarmName), alarm->FArmed ? "Yes" : "No",
          QString::fromStdString(DateTimeToStr(alarm->FWhen)),
          // The editor's repeat list is the one table of labels; no entry, no label.
          fmEditAlarm ? fmEditAlarm->RepeatLabel(alarm->FRepeat) : QString(),
          TextOrDash(alarm->FSound), alarm->FReminder.empty() ? "-" : OneLine(alarm->FReminder)});
      row->setToolTip(4, PlainToolTip(QString::fromStdString(alarm->FSound)));
      row->setToolTip(5, PlainToolTip(ReminderTextShown(alarm->FReminder)));
      row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(alarm)));
      rows.append(row);
    }
  } catch (...) {
    // The rows made so far are shown and the selection restored; then the failure goes on.
    failure = std::current_exception();
  }
  // By name in the order of the user's language, capitals apart; equal names keep the
  // collection's order.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::stable_sort(rows.begin(), rows.end(),
                   [&collator](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                     return collator.compare(a->text(0), b->text(0)) < 0;
                   });
  for (QTreeWidgetItem* row : rows) row->setData(0, Qt::AccessibleTextRole, Spoken(*row));
  lv->addTopLevelItems(rows);
  lv->setUpdatesEnabled(true);

  // The same position, which after a rename, an addition or a deletion may hold another alarm.
  // With none, no row is current either: the first arrow key selects the first row.
  if (position >= 0 && position < lv->topLevelItemCount()) {
    lv->setCurrentItem(lv->topLevelItem(position));
  } else {
    lv->setCurrentItem(nullptr);
    SelectAlarm(nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void TfmAlarms::SelectAlarm(Talarm* alarm) {
  EnsureControls();
  FSelected = alarm;
  for (QAction* a : {aEdit, aDelete, aEnable}) a->setEnabled(alarm != nullptr);
  aEnable->setChecked(alarm && alarm->FArmed);
}

void TfmAlarms::lvSelectItem(QTreeWidgetItem* item, bool selected) {
  SelectAlarm(selected ? AlarmOf(item) : nullptr);
}

void TfmAlarms::aAddExecute() {
  Talarm* alarm = NewAlarm(FAlarms.get());
  bool confirmed = false;
  {
    // However the editor ends (an exception too), the collection has no alarm being added.
    struct TAdding {
      Talarms& alarms;
      ~TAdding() { alarms.FAdding = nullptr; }
    } adding{*FAlarms};
    FAlarms->FAdding = alarm;
    confirmed = fmEditAlarm && fmEditAlarm->EditAlarm(alarm);
  }
  if (confirmed) {
    RefreshList();
    return;
  }
  // A reminder that closed by itself while the editor was open rebuilt the rows, with the
  // new alarm among them: then they are rebuilt once more without it.
  const bool shown = HasRowFor(alarm);
  alarm->Free();
  if (shown) RefreshList();
}

void TfmAlarms::aEditExecute() {
  Talarm* alarm = FSelected;
  if (!alarm || !fmEditAlarm) return;
  // On Cancel nothing is left to do: a reminder the editor closed has rebuilt the rows.
  if (fmEditAlarm->EditAlarm(alarm)) RefreshList();
}

void TfmAlarms::aEnableExecute() {
  // Both are taken first: closing the reminder rebuilds the rows and re-selects a row,
  // which sets the check from whatever alarm is then at the selected position.
  Talarm* alarm = FSelected;
  const bool armed = aEnable->isChecked();
  if (!alarm) return;
  if (alarm->FFiring) StopFiring(alarm, false);
  alarm->FArmed = armed;
  RefreshList();
}

void TfmAlarms::aDeleteExecute() {
  Talarm* alarm = FSelected;
  if (!alarm) return;
  if (alarm->FFiring) {
    // The reminder's close deletes the alarm and rebuilds the rows.
    StopFiring(alarm, true);
    return;
  }
  alarm->Free();
  RefreshList();
}

void TfmAlarms::aCloseExecute() {
  Close();
}

void TfmAlarms::lvDblClick() {
  aEdit->trigger();
}

QString TfmAlarms::Spoken(const QTreeWidgetItem& row) const {
  // The whole row, each cell after its column's name: a screen reader says it for the row.
  QStringList parts{row.text(0)};
  for (int column = 1; column < lv->columnCount(); ++column) {
    QString cell = row.text(column);
    cell.replace(QStringLiteral(" \u21B5 "), QStringLiteral(", "));
    parts << lv->headerItem()->text(column) + QStringLiteral(": ") + cell;
  }
  return parts.join(QStringLiteral(", "));
}

bool TfmAlarms::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QToolButton*>(watched)) {
    // Return presses a focused toolbar button, as Space does (the button's own action may
    // have taken it first as its shortcut).
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & ~Qt::KeypadModifier)) {
      static_cast<QToolButton*>(watched)->click();
      return true;
    }
  }
  if (watched == pm && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && !key->modifiers() && !key->isAutoRepeat() &&
        pm->activeAction() && pm->activeAction()->isEnabled()) {
      QAction* picked = pm->activeAction();
      pm->close();
      picked->trigger();
      return true;
    }
  }
  if (lv && watched == lv->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A click on no row takes the selection away, as in the desktop's own lists.
    if (!lv->itemAt(mouse->position().toPoint())) lv->clearSelection();
    if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
      // Taken here: the editor may rebuild the rows before the list would see the event.
      lvDblClick();
      return true;
    }
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace vd
