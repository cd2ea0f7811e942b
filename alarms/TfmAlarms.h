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

  std::unique_ptr<Talarms> FAlarms;
  QTreeWidget* lv = nullptr;

 protected:
  void FormCreate();
  void FormClose(TCloseAction& action) override;
  void FormShow() override;
};

extern TfmAlarms* fmAlarms;

}  // namespace vd
