#include "alarms/TfmEditAlarm.h"

namespace vd {

TfmEditAlarm* fmEditAlarm = nullptr;

TfmEditAlarm::TfmEditAlarm() {
  setObjectName("fmEditAlarm");
  setWindowTitle("Alarm / reminder details");
  resize(322, 321);
}

TfmEditAlarm::~TfmEditAlarm() {
  if (fmEditAlarm == this) fmEditAlarm = nullptr;
}

}  // namespace vd
