// The clock window's settings store operations: what is read and written, in which
// order, and what the user is told when the store fails.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMenu>

#include "alarms/AlarmStore.h"
#include "alarms/TfmAlarms.h"
#include "clock/TForm1.h"
#include "platform/desktop/ScreenAreas.h"
#include "platform/store/AutoStart.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "trayicon/TTaskIcon.h"

namespace vd {

namespace {

// Why the store cannot even be read now (another program holding it locked, say), for a
// message about a write that failed; empty when it can be read. A failed write does not
// say so by itself. The look does not wait: the write has waited for the store already.
std::string StoreReadProblem() {
  const int wait = SettingsStore->SetBusyTimeout(0);
  std::string problem;
  try {
    SettingsStore->KeyExists(SettingsKey);
  } catch (const ERegistryUnreadable& e) {
    problem = "The settings store " + SettingsStore->StorePath() +
              " could not be read: " + e.what() + ".";
  }
  SettingsStore->SetBusyTimeout(wait);
  return problem;
}

}  // namespace

void TForm1::LoadSettings() {
  ReadSettings(true);
  // A place saved on a screen that has gone, or on a larger layout, is out of reach now.
  const QPoint stored = pos();
  MoveOntoScreens(*this);
  // Brought in at the designed size, the clock is brought in again once its text has sized
  // it: large digits would stand over the edge they were brought in from, small ones short
  // of it.
  if (pos() != stored) FBroughtInFrom = stored;
  // Settings that could not be read are read at a later save; what the user changes until
  // then is told from what the clock started with by this picture of it. It is taken before
  // the first showing, which the start-up makes: the clock counts as shown, as it then is.
  if (!FSettingsRead) {
    FStartValues = SettingValues();
    for (TSettingValue& value : FStartValues)
      if (value.Name == "Hidden") value.Value = FHideWhenAreaAppears ? 1 : 0;
  }
}

namespace {

// What a load found wrong with single values: each keeps the value it had, and the user is
// told once, by name.
struct TLoadFaults {
  std::vector<std::string> Missing;
  std::vector<std::string> OtherType;

  bool Empty() const { return Missing.empty() && OtherType.empty(); }

  std::string Text() const {
    const auto names = [](const std::vector<std::string>& list) {
      std::string text;
      for (const std::string& name : list) text += (text.empty() ? "\"" : ", \"") + name + "\"";
      return text;
    };
    std::string text = "Error reading config\n\n";
    if (!Missing.empty()) text += "Not in the store: " + names(Missing) + ".\n";
    if (!OtherType.empty()) text += "Stored as another type: " + names(OtherType) + ".\n";
    return text + "These settings keep their designed values, and the next save stores them.";
  }
};

}  // namespace

std::vector<TSettingValue> TForm1::SettingValues() const {
  const TFont& font = Label1->Font();
  // A first showing refused before the window was mapped (a low-colour display) saves the
  // clock as it was being shown, not as the unmapped window it still is. A clock waiting for
  // a notification area to hide into is still meant to start hidden.
  const bool shown = isVisible() || FShowingRefused;
  return {
      {"TimeFormat", TimeFormatText},
      {"WinLeft", Place().x()},
      {"WinTop", Place().y()},
      {"Font", font.Name},
      {"FontSize", font.Size},
      {"FontColor", static_cast<int>(font.Color)},
      {"FontStyle", font.Style},
      {"Alpha", AlphaBlendValue()},
      {"BackColor", static_cast<int>(Color())},
      {"Background", !TransparentColor()},
      {"Shadow", lblShadow->isVisibleTo(this)},
      {"ShadowColor", static_cast<int>(lblShadow->Font().Color)},
      {"Hidden", !shown || FHideWhenAreaAppears},
      {"ShadowDepth", ShadowDepthValue},
  };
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

    // Read late, the store's settings join a clock that has run meanwhile: what the user
    // changed since the start (a confirmed OK among it) stays as the user left it.
    std::vector<std::string> changed;
    if (!atStart) {
      const std::vector<TSettingValue> now = SettingValues();
      for (std::size_t i = 0; i < now.size() && i < FStartValues.size(); ++i)
        if (!(now[i] == FStartValues[i])) changed.push_back(now[i].Name);
    }
    const auto wanted = [&](const char* name) {
      return std::find(changed.begin(), changed.end(), name) == changed.end();
    };
    // Every value is read on its own: one that is missing or of another type keeps the
    // value it has, and the others still count. A store that stops answering half way
    // raises ERegistryUnreadable past all of this.
    TLoadFaults faults;
    const auto integer = [&](const char* name, const std::function<void(int)>& apply) {
      if (!wanted(name)) return;
      int value = 0;
      try {
        value = SettingsStore->ReadInteger(name);
      } catch (const ERegistryUnreadable&) {
        throw;
      } catch (const ERegistryException&) {
        (SettingsStore->ValueExists(name) ? faults.OtherType : faults.Missing).push_back(name);
        return;
      }
      apply(value);
    };
    const auto text = [&](const char* name, const std::function<void(const std::string&)>& apply) {
      if (!wanted(name)) return;
      std::string value;
      try {
        value = SettingsStore->ReadString(name);  // a missing text is empty, no fault
      } catch (const ERegistryUnreadable&) {
        throw;
      } catch (const ERegistryException&) {
        faults.OtherType.push_back(name);
        return;
      }
      apply(value);
    };

    integer("WinLeft", [&](int v) { move(v, y()); });
    integer("WinTop", [&](int v) { move(x(), v); });
    text("TimeFormat", [&](const std::string& v) { TimeFormatText = v; });
    TFont font = Label1->Font();
    text("Font", [&](const std::string& v) { font.SetName(v); });
    integer("FontSize", [&](int v) { font.Size = v; });
    integer("FontColor", [&](int v) { font.Color = static_cast<TColor>(v); });
    integer("FontStyle", [&](int v) { font.Style = static_cast<std::uint8_t>(v & 0xFF); });
    Label1->SetFont(font);
    // The shadow follows the time text in all but its colour, which is a setting of its own.
    TFont shadow = font;
    shadow.Color = lblShadow->Font().Color;
    integer("ShadowColor", [&](int v) { shadow.Color = static_cast<TColor>(v); });
    lblShadow->SetFont(shadow);
    integer("Alpha", [&](int v) { SetAlphaBlendValue(v & 0xFF); });
    integer("BackColor", [&](int v) {
      SetColor(static_cast<TColor>(v));
      SetTransparentColorValue(Color());
    });
    integer("Background", [&](int v) { SetTransparentColor(v == 0); });
    integer("Shadow", [&](int v) { SetShadowVisible(v != 0); });
    if (wanted("ShadowDepth") && SettingsStore->ValueExists("ShadowDepth"))
      integer("ShadowDepth", [&](int v) { ShadowDepthValue = v; });
    PlaceShadow();
    integer("Hidden", [&](int v) {
      if (v == 0) return;
      if (!atStart) {
        // Read late, while the clock runs: it goes where the stored setting says; without a
        // notification area it stays in reach and goes there once one appears, as at a start.
        if (isVisible()) Hide1Click();
        if (isVisible()) FHideWhenAreaAppears = true;
        return;
      }
      ti->SetActive(true);
      if (ti->Active()) {
        Hide1->setText("&Show");
        if (Application) Application->ShowMainForm = false;
      } else {
        // Without a notification area the clock starts visible: hidden, it could not be
        // reached. It goes to the notification area once one appears.
        FHideWhenAreaAppears = true;
      }
    });
    SettingsStore->CloseKey();
    FSettingsRead = true;
    FStartValues.clear();
    if (!faults.Empty()) ShowMessage(faults.Text());
  } catch (const ERegistryUnreadable& e) {
    // What was applied stays, but the stored settings are still unknown: nothing is saved
    // over them until a later read succeeds. Told once, at start.
    if (atStart)
      ShowMessage("Error reading config\n\nThe settings store " + SettingsStore->StorePath() +
                  " could not be read: " + e.what() +
                  ".\nThe clock runs with the settings it has and reads the store again before "
                  "it saves.");
    return false;
  } catch (const std::exception& e) {
    // Not the store but the program failed (out of memory): what was applied stays.
    FSettingsRead = true;
    ShowMessage("Error reading config\n\n" + std::string(e.what()) + ".");
  }
  return true;
}

void TForm1::SaveSettings() {
  SaveSettings(false);
}

void TForm1::SaveSettings(bool askedFor) {
  // Settings the store could not give at start are still in it: they are read now, if the
  // store has come free, and nothing is written over them until then.
  if (!FSettingsRead) {
    if (!ReadSettings(false)) {
      const std::string why = "The settings store " + SettingsStore->StorePath() +
                              " still cannot be read; nothing was saved, so the stored "
                              "settings and alarms stay as they are.";
      // A save the user asked for says so; the automatic one only leaves a line.
      if (askedFor)
        ShowMessage("Error writing config to the registry\n\n" + why);
      else
        std::fprintf(stderr, "VelvetDial: %s\n", why.c_str());
      return;
    }
    // The place read late may lie off the screens of now, as one read at start.
    MoveOntoScreens(*this);
  }
  try {
    SettingsStore->SetRootKey(HKEY_CURRENT_USER);
    SettingsStore->CloseKey();
    if (!SettingsStore->OpenKey(SettingsKey, true)) {
      const std::string problem = StoreReadProblem();
      ShowMessage("Error writing config to the registry\n\n" +
                  (problem.empty() ? "The settings key could not be opened or created in " +
                                         SettingsStore->StorePath() + "."
                                   : problem));
      return;
    }
    for (const TSettingValue& setting : SettingValues()) WriteSetting(*SettingsStore, setting);
    SettingsStore->CloseKey();
    if (fmAlarms && fmAlarms->FAlarms && fmAlarms->AlarmsLoaded())
      SaveAlarms(fmAlarms->FAlarms.get());
  } catch (const std::exception& e) {
    const std::string problem = StoreReadProblem();
    ShowMessage("Error writing config to the registry\n\n" + std::string(e.what()) + "." +
                (problem.empty() ? "" : "\n" + problem));
  }
}

void TForm1::SetAutoStart(bool enable) {
  const TAutoStartEntry entry;
  if (enable) {
    try {
      // The running executable, wherever it has been moved to.
      entry.Write(QCoreApplication::applicationFilePath().toStdString());
    } catch (const std::exception& e) {
      ShowMessage("Error setting registry data\n\n" + std::string(e.what()) + ".");
    }
  } else {
    // Whether there was an entry to remove is not reported.
    entry.Remove();
  }
}

bool TForm1::IsAutoStart() {
  try {
    return TAutoStartEntry().Exists();
  } catch (const std::exception& e) {
    ShowMessage("Error accessing registry\n\n" + std::string(e.what()) + ".");
    return false;
  }
}

}  // namespace vd
