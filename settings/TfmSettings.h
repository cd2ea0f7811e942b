#pragma once

#include "platform/TForm.h"

namespace vd {

/// The settings window, created once at start-up and shown modelessly.
class TfmSettings : public TForm {
  Q_OBJECT

 public:
  TfmSettings();
  ~TfmSettings() override;
};

extern TfmSettings* fmSettings;

}  // namespace vd
