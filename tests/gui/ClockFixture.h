#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <QTimer>

#include "GuiFixtures.h"
#include "clock/TForm1.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatDateTime.h"
#include "settings/ClockValues.h"
#include "settings/SettingsStore.h"

namespace vd::test {

// 5 March 2024, 14:07:09.
inline const TDateTime kMarch5 = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);

/// The clock's values as designed, English formats and a store holding the designed settings
/// (an existing settings key: no first-run terms unless a test wants them).
inline void UseDesignedClockSettings() {
  SetUserFormatSettings(EnglishFormatSettings());
  TimeFormatText = "hh:mm:ss";
  ShadowDepthValue = 2;
  TermsNotAccepted = false;
  WriteDesignedSettings();
}

/// A clock window of its own per test: a store in a temporary folder holding the designed
/// settings (so no first-run terms unless a test wants them), English formats, the wall
/// clock held at kMarch5, message boxes and the terms window answered, a fake notification
/// area.
class ClockFixture : public ::testing::Test {
 protected:
  void SetUp() override { UseDesignedClockSettings(); }
  void TearDown() override {
    form.reset();
    SettingsStore.reset();
    ProcessEvents();
  }
  /// The clock window, its timer held: the tests tick it by hand unless they start it.
  TForm1& MakeForm() {
    form = std::make_unique<TForm1>(&area);
    form->tmr->stop();
    return *form;
  }

  TempConfigHome home;
  FixedClock clock{kMarch5};
  MessageRecorder messages;
  ModalAnswer terms;
  FakeNotificationArea area;
  std::unique_ptr<TForm1> form;
};

}  // namespace vd::test
