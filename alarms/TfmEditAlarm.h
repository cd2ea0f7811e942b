#pragma once

#include "platform/TForm.h"

namespace vd {

/// The alarm editor dialog, created once at start-up and reused for every edit.
class TfmEditAlarm : public TForm {
  Q_OBJECT

 public:
  TfmEditAlarm();
  ~TfmEditAlarm() override;
};

extern TfmEditAlarm* fmEditAlarm;

}  // namespace vd
