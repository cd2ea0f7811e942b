#include "settings/TfmSettings.h"

namespace vd {

TfmSettings* fmSettings = nullptr;

TfmSettings::TfmSettings() : TForm(nullptr, Qt::Tool) {
  setObjectName("fmSettings");
  setWindowTitle("Clock Settings");
  setFixedSize(250, 328);
}

TfmSettings::~TfmSettings() {
  if (fmSettings == this) fmSettings = nullptr;
}

}  // namespace vd
