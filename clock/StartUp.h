#pragma once

namespace vd {

class TApplication;

/// The operating system's identifiers as the start-up check reads them.
struct TOsVersion {
  int Platform = 2;  // 2: the NT family
  int MajorVersion = 5;
};

/// This platform's values: it counts as the NT family, version 6, so the check passes.
TOsVersion SystemVersion();

/// Refuses an unsuitable system with its message; true when the program may run.
bool CheckSystem(const TOsVersion& version);

/// Creates the four long-lived windows in their order, owned by the application.
void CreateForms(TApplication& application);

/// The whole run: check, create the windows, run the loop, destroy the windows.
int RunVelvetDial(TApplication& application, const TOsVersion& version);

}  // namespace vd
