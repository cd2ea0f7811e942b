#include "alarms/TfmEditAlarm.h"

namespace vd {

TfmEditAlarm* fmEditAlarm = nullptr;

TfmEditAlarm::TfmEditAlarm() {
  setObjectName("fmEditAlarm");
  setWindowTitle("Alarm / reminder details");
  resize(322, 321);
}

}  // namespace vd
