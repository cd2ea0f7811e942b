#pragma once

#include <memory>

#include "alarms/Talarms.h"
#include "platform/TForm.h"

class QTreeWidget;

namespace vd {

/// The alarms list window. It owns the one alarm collection, loads it when created,
/// saves it when closed, and checks for due alarms at every clock tick.
class TfmAlarms : public TForm {
  Q_OBJECT

 public:
  TfmAlarms();
  ~TfmAlarms() override;

  /// Fires every armed, idle alarm whose time has come (the clock tick calls it).
  void CheckAlarms();
  /// Rebuilds the rows from the collection.
  void RefreshList();
  /// Whether the stored alarms have been read, so that a save cannot write over alarms that
  /// were never loaded. When the store could not be read at start, reads them now if it can
  /// (they join any alarms made meanwhile).
  bool AlarmsLoaded();

  std::unique_ptr<Talarms> FAlarms;
  QTreeWidget* lv = nullptr;

 protected:
  void FormCreate();
  void FormClose(TCloseAction& action) override;
  void FormShow() override;

 private:
  bool FAlarmsLoaded = false;
};

extern TfmAlarms* fmAlarms;

}  // namespace vd
