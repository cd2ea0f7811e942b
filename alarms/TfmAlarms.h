#pragma once

#include <memory>

#include <QIcon>
#include <QList>

#include "alarms/Talarms.h"
#include "platform/widgets/TForm.h"

class QAction;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vd {

/// The alarms list window. It owns the one alarm collection, loads it when created,
/// saves it when closed, checks for due alarms at every clock tick, and lets the user
/// add, edit, enable or disable and delete alarms.
class TfmAlarms : public TForm {
  Q_OBJECT

 public:
  TfmAlarms();
  ~TfmAlarms() override;

  /// Fires every armed, idle alarm whose time has come (the clock tick calls it).
  void CheckAlarms();
  /// Rebuilds the rows from the collection, sorted by name, and selects the row at the
  /// position that was selected before (which may now hold another alarm).
  void RefreshList();
  /// Whether the stored alarms have been read, so that a save cannot write over alarms that
  /// were never loaded. When the store could not be read at start, reads them now if it can
  /// (they join any alarms made meanwhile).
  bool AlarmsLoaded();
  /// Remembers the alarm of the selected row (or none) and sets the actions' states.
  void SelectAlarm(Talarm* alarm);

  // Handlers.
  void aAddExecute();
  void aEditExecute();
  void aEnableExecute();
  void aDeleteExecute();
  void aCloseExecute();
  void lvDblClick();
  void lvSelectItem(QTreeWidgetItem* item, bool selected);

  std::unique_ptr<Talarms> FAlarms;
  /// The alarm of the selected row, or none; it always has a row.
  Talarm* FSelected = nullptr;

  // Components.
  QToolBar* tb1 = nullptr;
  QToolButton* ToolButton1 = nullptr;
  QToolButton* ToolButton5 = nullptr;
  QToolButton* ToolButton2 = nullptr;
  QToolButton* bEnabled = nullptr;
  QWidget* ToolButton3 = nullptr;  // the separator
  QToolButton* ToolButton4 = nullptr;
  QTreeWidget* lv = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QMenu* pm = nullptr;
  QAction* aAdd = nullptr;
  QAction* aEdit = nullptr;
  QAction* aDelete = nullptr;
  QAction* aClose = nullptr;
  QAction* aEnable = nullptr;
  /// The pictures of the actions: 0 Edit, 1 Delete, 2 Enabled, 3 Close, 4 Add.
  QList<QIcon> Img;

 protected:
  void FormCreate();
  void FormClose(TCloseAction& action) override;
  void FormShow() override;
  void CreateControls() override;
  void FormDestroy();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FAlarmsLoaded = false;
  void CreateActions();
  void CreateToolBar();
  void CreateList();
  /// The alarm a row stands for.
  static Talarm* AlarmOf(const QTreeWidgetItem* item);
  /// The row as a screen reader says it: every cell, after its column's name.
  QString Spoken(const QTreeWidgetItem& row) const;
  bool HasRowFor(const Talarm* alarm) const;
};

extern TfmAlarms* fmAlarms;

}  // namespace vd
