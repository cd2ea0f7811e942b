#include <cstdio>
#include <vector>

#include <QApplication>

#include "clock/ClockIcon.h"
#include "clock/CommandLine.h"
#include "clock/StartUp.h"
#include "clock/TForm1.h"
#include "platform/desktop/XWaylandPlatform.h"
#include "platform/process/ShutdownSignals.h"
#include "platform/process/SingleInstance.h"
#include "platform/store/TRegistry.h"
#include "platform/text/FormatDateTime.h"
#include "platform/text/LocaleFormatSettings.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/TApplication.h"
#include "settings/SettingsStore.h"

int main(int argc, char** argv) {
  // Requests on the command line are answered before any display is touched, so they work
  // in a terminal without one.
  if (const auto request = vd::RunCommandLine(vd::ArgumentsOf(argc, argv))) {
    std::fputs(request->Out.c_str(), stdout);
    std::fputs(request->Err.c_str(), stderr);
    return request->Status;
  }

  // X11 through XWayland is asked for as an argument: an environment variable would pass on
  // to every program the clock starts (the browser of the About window's link).
  std::vector<char*> arguments(argv, argv + argc);
  char platformOption[] = "-platform";
  char xcb[] = "xcb";
  if (vd::ChooseXWaylandUnderWayland())
    arguments.insert(arguments.begin() + 1, {platformOption, xcb});
  arguments.push_back(nullptr);
  int count = static_cast<int>(arguments.size()) - 1;
  QApplication app(count, arguments.data());
  QApplication::setApplicationName("VelvetDial");

  // One clock per store: two would both ring every alarm and each save over the other's
  // changes. A later start hands over to the running clock before it makes a window or
  // reads the store.
  vd::TSingleInstance instance(vd::TRegistry::DefaultStorePath());
  switch (instance.Start()) {
    case vd::TSingleInstance::TStart::HandedOver:
      return 0;
    case vd::TSingleInstance::TStart::NoAnswer:
      std::fprintf(stderr,
                   "VelvetDial: the clock that holds %s does not answer; no second clock was "
                   "started.\n",
                   instance.LockPath().toLocal8Bit().constData());
      return 1;
    case vd::TSingleInstance::TStart::First:
      if (!instance.Listening())
        std::fprintf(stderr,
                     "VelvetDial: no hand-over socket in the runtime folder %s (it must be the "
                     "user's own, with mode 0700 and a short path); a later start cannot bring "
                     "this clock to the front.\n",
                     vd::TSingleInstance::RuntimeFolder().toLocal8Bit().constData());
      break;
    case vd::TSingleInstance::TStart::Alone:
      break;
  }
  instance.OnActivate = [] {
    if (vd::Form1) vd::Form1->BringToFront();
  };

  // Desktops match the windows to the menu entry by this name, and show its icon for them.
  QGuiApplication::setDesktopFileName(VD_APP_ID);
  QApplication::setWindowIcon(vd::ClockIcon());
  // The clock writes names, separators and formats in the user's own language.
  vd::SetUserFormatSettings(vd::LocaleFormatSettings());

  vd::TApplication application;
  vd::Application = &application;

  // A logout, SIGTERM, SIGINT or SIGHUP closes the clock as "Exit" does, so nothing is lost.
  // Nobody answers a message box then, and a box would hold up the logout: a failed save
  // is reported on stderr and the program ends.
  vd::TShutdownSignals shutdown(
      [&application] {
        vd::SetMessagesUnattended(true);
        if (vd::Form1) vd::Form1->Close();
        if (!application.Terminated()) application.Terminate();
      },
      [] {
        vd::SetMessagesUnattended(true);
        if (vd::Form1 && !vd::TermsNotAccepted) vd::Form1->SaveSettings();
        vd::SetMessagesUnattended(false);
      });

  const int result = vd::RunVelvetDial(application, vd::SystemVersion());
  vd::Application = nullptr;
  return result;
}
