// The clock window's settings store operations: what is read and written, in which
// order, and what the user is told when the store fails.
#include <cstdio>

#include <QCoreApplication>
#include <QMenu>

#include "alarms/AlarmStore.h"
#include "alarms/TfmAlarms.h"
#include "clock/TForm1.h"
#include "platform/AutoStart.h"
#include "platform/MessageBox.h"
#include "platform/ScreenAreas.h"
#include "platform/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingsStore.h"
#include "trayicon/TTaskIcon.h"

namespace vd {

void TForm1::LoadSettings() {
  ReadSettings(true);
  // A place saved on a screen that has gone, or on a larger layout, is out of reach now.
  MoveOntoScreens(*this);
}

bool TForm1::ReadSettings(bool atStart) {
  try {
    SettingsStore->SetRootKey(HKEY_CURRENT_USER);
    SettingsStore->CloseKey();
    // KeyExists raises when the store cannot be read (another program holds it locked): that
    // is no first run, and the settings in it must not be taken for absent.
    if (!SettingsStore->KeyExists(SettingsKey)) {
      FSettingsRead = true;
      // A store that could not be read at start and holds no key now: the clock has been
      // running all along, so it is no first run either.
      if (!atStart) return true;
      // First run: the terms come first; the settings key is written by the first save.
      ShowAbout(true);
      SetAutoStart(true);
      return true;
    }
    if (!SettingsStore->OpenKey(SettingsKey, false))
      throw ERegistryUnreadable("Failed to open the key '" + std::string(SettingsKey + 1) + "'");
    move(SettingsStore->ReadInteger("WinLeft"), y());
    move(x(), SettingsStore->ReadInteger("WinTop"));
    TimeFormatText = SettingsStore->ReadString("TimeFormat");
    TFont font = Label1->Font();
    font.SetName(SettingsStore->ReadString("Font"));
    Label1->SetFont(font);
    font.Size = SettingsStore->ReadInteger("FontSize");
    Label1->SetFont(font);
    font.Color = static_cast<TColor>(SettingsStore->ReadInteger("FontColor"));
    Label1->SetFont(font);
    font.Style = static_cast<std::uint8_t>(SettingsStore->ReadInteger("FontStyle") & 0xFF);
    Label1->SetFont(font);
    lblShadow->SetFont(Label1->Font());
    SetAlphaBlendValue(SettingsStore->ReadInteger("Alpha") & 0xFF);
    SetColor(static_cast<TColor>(SettingsStore->ReadInteger("BackColor")));
    SetTransparentColorValue(Color());
    SetTransparentColor(!SettingsStore->ReadBool("Background"));
    TFont shadow = lblShadow->Font();
    shadow.Color = static_cast<TColor>(SettingsStore->ReadInteger("ShadowColor"));
    lblShadow->SetFont(shadow);
    SetShadowVisible(SettingsStore->ReadBool("Shadow"));
    if (SettingsStore->ValueExists("ShadowDepth"))
      ShadowDepthValue = SettingsStore->ReadInteger("ShadowDepth");
    PlaceShadow();
    if (SettingsStore->ReadBool("Hidden")) {
      if (!atStart) {
        // Read late, while the clock runs: it goes where the stored setting says.
        if (isVisible()) Hide1Click();
      } else {
        ti->SetActive(true);
        if (ti->Active()) {
          Hide1->setText("&Show");
          if (Application) Application->ShowMainForm = false;
        } else {
          // Without a notification area the clock starts visible: hidden, it could not be
          // reached. It goes to the notification area once one appears.
          FHideWhenAreaAppears = true;
        }
      }
    }
    SettingsStore->CloseKey();
    FSettingsRead = true;
  } catch (const ERegistryUnreadable&) {
    // What was applied stays, but the stored settings are still unknown: nothing is saved
    // over them until a later read succeeds. Told once, at start.
    if (atStart) ShowMessage("Error reading config");
    return false;
  } catch (const std::exception&) {
    // The store answered; a value was missing or of another type. The next save writes
    // the clock as it is now, as designed.
    FSettingsRead = true;
    ShowMessage("Error reading config");
  }
  return true;
}

void TForm1::SaveSettings() {
  // Settings the store could not give at start are still in it: they are read now, if the
  // store has come free, and nothing is written over them until then.
  if (!FSettingsRead) {
    if (!ReadSettings(false)) {
      std::fprintf(stderr,
                   "VelvetDial: the settings store %s still cannot be read; nothing was saved, "
                   "so the stored settings and alarms stay as they are.\n",
                   SettingsStore->StorePath().c_str());
      return;
    }
    // The place read late may lie off the screens of now, as one read at start.
    MoveOntoScreens(*this);
  }
  try {
    SettingsStore->SetRootKey(HKEY_CURRENT_USER);
    SettingsStore->CloseKey();
    if (!SettingsStore->OpenKey(SettingsKey, true)) {
      ShowMessage("Error writing config to the registry");
      return;
    }
    SettingsStore->WriteString("TimeFormat", TimeFormatText);
    SettingsStore->WriteInteger("WinLeft", x());
    SettingsStore->WriteInteger("WinTop", y());
    const TFont& font = Label1->Font();
    SettingsStore->WriteString("Font", font.Name);
    SettingsStore->WriteInteger("FontSize", font.Size);
    SettingsStore->WriteInteger("FontColor", static_cast<int>(font.Color));
    SettingsStore->WriteInteger("FontStyle", font.Style);
    SettingsStore->WriteInteger("Alpha", AlphaBlendValue());
    SettingsStore->WriteInteger("BackColor", static_cast<int>(Color()));
    SettingsStore->WriteBool("Background", !TransparentColor());
    SettingsStore->WriteBool("Shadow", lblShadow->isVisibleTo(this));
    SettingsStore->WriteInteger("ShadowColor", static_cast<int>(lblShadow->Font().Color));
    // A first showing refused before the window was mapped (a low-colour display) saves the
    // clock as it was being shown, not as the unmapped window it still is. A clock waiting
    // for a notification area to hide into is still meant to start hidden.
    const bool shown = isVisible() || FShowingRefused;
    SettingsStore->WriteBool("Hidden", !shown || FHideWhenAreaAppears);
    SettingsStore->WriteInteger("ShadowDepth", ShadowDepthValue);
    SettingsStore->CloseKey();
    if (fmAlarms && fmAlarms->FAlarms && fmAlarms->AlarmsLoaded())
      SaveAlarms(fmAlarms->FAlarms.get());
  } catch (const std::exception&) {
    ShowMessage("Error writing config to the registry");
  }
}

void TForm1::SetAutoStart(bool enable) {
  const TAutoStartEntry entry;
  if (enable) {
    try {
      // The running executable, wherever it has been moved to.
      entry.Write(QCoreApplication::applicationFilePath().toStdString());
    } catch (const std::exception&) {
      ShowMessage("Error setting registry data");
    }
  } else {
    // Whether there was an entry to remove is not reported.
    entry.Remove();
  }
}

bool TForm1::IsAutoStart() {
  try {
    return TAutoStartEntry().Exists();
  } catch (const std::exception&) {
    ShowMessage("Error accessing registry");
    return false;
  }
}

}  // namespace vd
