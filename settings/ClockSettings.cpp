// The clock window's settings store operations: what is read and written, in which
// order, and what the user is told when the store fails.
#include <QCoreApplication>
#include <QMenu>

#include "alarms/AlarmStore.h"
#include "alarms/TfmAlarms.h"
#include "clock/TForm1.h"
#include "platform/AutoStart.h"
#include "platform/MessageBox.h"
#include "platform/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingsStore.h"
#include "trayicon/TTaskIcon.h"

namespace vd {

void TForm1::LoadSettings() {
  try {
    SettingsStore->SetRootKey(HKEY_CURRENT_USER);
    SettingsStore->CloseKey();
    if (!SettingsStore->OpenKey(SettingsKey, false)) {
      // First run: the terms come first; the settings key is written by the first save.
      ShowAbout(true);
      SetAutoStart(true);
      return;
    }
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
    SettingsStore->CloseKey();
  } catch (const std::exception&) {
    ShowMessage("Error reading config");
  }
}

void TForm1::SaveSettings() {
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
    if (fmAlarms && fmAlarms->FAlarms) SaveAlarms(fmAlarms->FAlarms.get());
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
