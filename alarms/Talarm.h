#pragma once

#include <cstdint>
#include <string>

#include "platform/stream/TCollection.h"
#include "platform/text/DateTime.h"

namespace vd {

class Talarms;

/// The open reminder of an alarm, as the alarm model sees it: the gui's reminder window.
class TAlarmReminderWindow {
 public:
  virtual ~TAlarmReminderWindow() = default;
  /// Presses the window's OK button in code, exactly as a click would: runs its close path.
  virtual void ClickClose() = 0;
};

/// One named alarm. Fields keep their stored names; the reminder window is never owned.
class Talarm : public TCollectionItem {
 public:
  explicit Talarm(Talarms* collection);

  Talarms* Alarms() const;

  bool FFiring = false;
  std::string FAlarmName;
  bool FArmed = false;
  TDateTime FWhen = 0;
  std::string FSound;
  std::string FReminder;  // lines separated by CR LF
  std::uint8_t FRepeat = 0;
  TAlarmReminderWindow* FReminderForm = nullptr;
};

}  // namespace vd
