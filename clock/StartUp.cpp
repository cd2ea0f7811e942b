#include "clock/StartUp.h"

#include "alarms/TfmAlarms.h"
#include "alarms/TfmEditAlarm.h"
#include "clock/TForm1.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/TApplication.h"
#include "settings/TfmSettings.h"

namespace vd {

TOsVersion SystemVersion() { return TOsVersion{2, 6}; }

bool CheckSystem(const TOsVersion& version) {
  if (version.Platform < 2 || version.MajorVersion < 5) {
    MessageBox("Sorry, this program needs Windows 2000, XP or later", "ERROR", MB_ICONERROR);
    return false;
  }
  return true;
}

void CreateForms(TApplication& application) {
  application.CreateForm(Form1);
  application.CreateForm(fmSettings);
  // The alarms are loaded here, through the store the clock window created.
  application.CreateForm(fmAlarms);
  application.CreateForm(fmEditAlarm);
}

int RunVelvetDial(TApplication& application, const TOsVersion& version) {
  if (!CheckSystem(version)) return 0;
  CreateForms(application);
  const int result = application.Run();
  // Destroying the windows removes the tray icon, if it is shown.
  application.DestroyForms();
  return result;
}

}  // namespace vd
