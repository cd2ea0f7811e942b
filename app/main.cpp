#include <cstdio>

#include <QApplication>

#include "clock/ClockIcon.h"
#include "clock/CommandLine.h"
#include "clock/StartUp.h"
#include "clock/TForm1.h"
#include "platform/FormatDateTime.h"
#include "platform/LocaleFormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ShutdownSignals.h"
#include "platform/TApplication.h"
#include "platform/XWaylandPlatform.h"
#include "settings/SettingsStore.h"

int main(int argc, char** argv) {
  // Requests on the command line are answered before any display is touched, so they work
  // in a terminal without one.
  if (const auto request = vd::RunCommandLine(vd::ArgumentsOf(argc, argv))) {
    std::fputs(request->Out.c_str(), stdout);
    std::fputs(request->Err.c_str(), stderr);
    return request->Status;
  }

  vd::ChooseXWaylandUnderWayland();
  QApplication app(argc, argv);
  QApplication::setApplicationName("VelvetDial");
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
