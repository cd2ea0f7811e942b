// Loading and saving the clock's settings through the real store in a temporary
// XDG_CONFIG_HOME: what each stored value does, what damaged values do, and the messages.
#include <algorithm>
#include <fstream>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <sqlite3.h>
#include "../core/StoreProbe.h"
#include "GuiFixtures.h"

#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"
#include "alarms/TfmAlarms.h"
#include "clock/StartUp.h"
#include "clock/TForm1.h"
#include "platform/store/AutoStart.h"
#include "platform/text/FormatDateTime.h"
#include "platform/widgets/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "settings/TfmSettings.h"
#include "trayicon/TTaskIcon.h"

namespace vd::test {
namespace {

// A complete, non-default settings key, as a save of a customised clock leaves it.
void WriteFullSettings(TRegistry& store) {
  store.OpenKey(SettingsKey, true);
  store.WriteString("TimeFormat", "hh:nn");
  store.WriteInteger("WinLeft", -40);
  store.WriteInteger("WinTop", 300);
  store.WriteString("Font", "DejaVu Serif");
  store.WriteInteger("FontSize", 30);
  store.WriteInteger("FontColor", 0x0000FF);
  store.WriteInteger("FontStyle", fsItalic);
  store.WriteInteger("Alpha", 200);
  store.WriteInteger("BackColor", 0x00FF00);
  store.WriteBool("Background", true);
  store.WriteBool("Shadow", false);
  store.WriteInteger("ShadowColor", 0x123456);
  store.WriteBool("Hidden", false);
  store.WriteInteger("ShadowDepth", 7);
  store.CloseKey();
}

struct LoadCase {
  const char* name;
  std::function<void(TRegistry&)> damage;
  std::function<void(const TForm1&)> check;
  // Named in the one "Error reading config" message; none: no message at all.
  std::vector<std::string> faulty;
};

// Everything of WriteFullSettings but the values a case damages.
void ExpectStoredBut(const TForm1& f, const std::vector<std::string>& designed) {
  const auto is = [&](const char* name) {
    return std::find(designed.begin(), designed.end(), name) != designed.end();
  };
  EXPECT_EQ(f.pos(), QPoint(is("WinLeft") ? 0 : -40, is("WinTop") ? 0 : 300));
  EXPECT_EQ(TimeFormatText, "hh:nn");
  EXPECT_EQ(f.Label1->Font(), (TFont{"DejaVu Serif", is("FontSize") ? 16 : 30,
                                     is("FontColor") ? clNavy : 0x0000FF, fsItalic}));
  EXPECT_EQ(f.lblShadow->Font(), (TFont{"DejaVu Serif", f.Label1->Font().Size,
                                        is("ShadowColor") ? clSilver : 0x123456, fsItalic}));
  EXPECT_EQ(f.AlphaBlendValue(), is("Alpha") ? 128 : 200);
  EXPECT_EQ(f.Color(), is("BackColor") ? clBlack : 0x00FF00u);
  EXPECT_EQ(f.TransparentColorValue(), f.Color());
  EXPECT_EQ(f.TransparentColor(), is("Background"));
  EXPECT_EQ(f.lblShadow->isVisibleTo(&f), is("Shadow"));
  EXPECT_EQ(ShadowDepthValue, 7);
  EXPECT_EQ(f.lblShadow->pos(), QPoint(7, 7));
  EXPECT_FALSE(f.ti->Active());
}

const LoadCase kLoadCases[] = {
    {"complete", [](TRegistry&) {}, [](const TForm1& f) { ExpectStoredBut(f, {}); }, {}},
    // A value that is missing or of another type keeps its designed value; every other
    // value still counts, so the next save loses nothing of what was stored.
    {"no Alpha",
     [](TRegistry& s) { s.DeleteValue("Alpha"); },
     [](const TForm1& f) { ExpectStoredBut(f, {"Alpha"}); },
     {"Alpha"}},
    {"no WinLeft",
     [](TRegistry& s) { s.DeleteValue("WinLeft"); },
     [](const TForm1& f) { ExpectStoredBut(f, {"WinLeft"}); },
     {"WinLeft"}},
    {"WinLeft as text",
     [](TRegistry& s) { s.WriteString("WinLeft", "100"); },
     [](const TForm1& f) { ExpectStoredBut(f, {"WinLeft"}); },
     {"WinLeft"}},
    {"no colours",
     [](TRegistry& s) {
       for (const char* name : {"FontColor", "ShadowColor", "BackColor"}) s.DeleteValue(name);
     },
     [](const TForm1& f) {
       ExpectStoredBut(f, {"FontColor", "ShadowColor", "BackColor"});
     },
     {"FontColor", "ShadowColor", "BackColor"}},
    {"Background as binary",
     [](TRegistry& s) {
       const char bytes[] = {1, 0, 0, 0};
       s.WriteBinaryData("Background", bytes, 4);
     },
     [](const TForm1& f) { ExpectStoredBut(f, {"Background"}); },
     {"Background"}},
    {"Alpha 300",
     [](TRegistry& s) { s.WriteInteger("Alpha", 300); },
     [](const TForm1& f) { EXPECT_EQ(f.AlphaBlendValue(), 44); },
     {}},
    {"FontStyle 5",
     [](TRegistry& s) { s.WriteInteger("FontStyle", 5); },
     [](const TForm1& f) {
       EXPECT_EQ(f.Label1->Font().Style, fsBold | fsUnderline);
       EXPECT_TRUE(f.Label1->font().bold());
       EXPECT_TRUE(f.Label1->font().underline());
       EXPECT_FALSE(f.Label1->font().italic());
     },
     {}},
    {"FontStyle high bits",
     [](TRegistry& s) { s.WriteInteger("FontStyle", 0x103); },
     [](const TForm1& f) { EXPECT_EQ(f.Label1->Font().Style, fsBold | fsItalic); },
     {}},
    {"no ShadowDepth",
     [](TRegistry& s) { s.DeleteValue("ShadowDepth"); },
     [](const TForm1& f) {
       EXPECT_EQ(ShadowDepthValue, 2);
       EXPECT_EQ(f.lblShadow->pos(), QPoint(2, 2));
       EXPECT_EQ(f.AlphaBlendValue(), 200);
     },
     {}},
    {"no TimeFormat",
     [](TRegistry& s) { s.DeleteValue("TimeFormat"); },
     [](const TForm1& f) {
       EXPECT_EQ(TimeFormatText, "");
       EXPECT_EQ(f.AlphaBlendValue(), 200);
     },
     {}},
    {"empty Font",
     [](TRegistry& s) { s.WriteString("Font", ""); },
     [](const TForm1& f) {
       EXPECT_EQ(f.Label1->Font().Name, "Verdana");
       EXPECT_EQ(f.Label1->Font().Size, 30);
     },
     {}},
    {"no Font",
     [](TRegistry& s) { s.DeleteValue("Font"); },
     [](const TForm1& f) { EXPECT_EQ(f.Label1->Font().Name, "Verdana"); },
     {}},
    {"Font as a number",
     [](TRegistry& s) { s.WriteInteger("Font", 7); },
     [](const TForm1& f) {
       EXPECT_EQ(f.Label1->Font().Name, "Verdana");
       EXPECT_EQ(f.Label1->Font().Size, 30);
     },
     {"Font"}},
    {"long Font name",
     [](TRegistry& s) { s.WriteString("Font", std::string(40, 'F')); },
     [](const TForm1& f) { EXPECT_EQ(f.Label1->Font().Name, std::string(31, 'F')); },
     {}},
    {"system colour",
     [](TRegistry& s) { s.WriteInteger("FontColor", int(clHighlight)); },
     [](const TForm1& f) {
       EXPECT_EQ(f.Label1->Font().Color, clHighlight);
       EXPECT_EQ(f.Label1->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::Highlight));
     },
     {}},
};

class LoadSettingsTest : public ::testing::TestWithParam<LoadCase> {
 protected:
  void SetUp() override {
    TimeFormatText = "hh:mm:ss";
    ShadowDepthValue = 2;
    TermsNotAccepted = false;
  }
  void TearDown() override { SettingsStore.reset(); }
  TempConfigHome home;
  MessageRecorder messages;
  ModalAnswer terms;
  FakeNotificationArea area;
};

TEST_P(LoadSettingsTest, AppliesEveryValueThatReads) {
  const LoadCase& c = GetParam();
  {
    TRegistry store;
    WriteFullSettings(store);
    store.OpenKey(SettingsKey, false);
    c.damage(store);
  }
  TForm1 form(&area);
  c.check(form);
  EXPECT_EQ(terms.Runs, 0);
  if (c.faulty.empty()) {
    EXPECT_TRUE(messages.Boxes.empty());
    return;
  }
  ASSERT_EQ(messages.Boxes.size(), 1u);
  const std::string& text = messages.Boxes[0].Text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error reading config");
  for (const std::string& name : c.faulty)
    EXPECT_NE(text.find("\"" + name + "\""), std::string::npos) << name << " unnamed in: " << text;
  // The next save stores what was read and the designed value of each faulty one.
  form.SaveSettings();
  TRegistry store;
  ASSERT_TRUE(store.OpenKey(SettingsKey, false));
  EXPECT_EQ(store.ReadString("TimeFormat"), "hh:nn");
  EXPECT_EQ(store.ReadInteger("ShadowDepth"), 7);
  for (const TSettingValue& designed : DesignedSettings()) {
    if (std::find(c.faulty.begin(), c.faulty.end(), designed.Name) == c.faulty.end()) continue;
    if (const int* number = std::get_if<int>(&designed.Value))
      EXPECT_EQ(store.ReadInteger(designed.Name), *number) << designed.Name;
    else
      EXPECT_EQ(store.ReadString(designed.Name), std::get<std::string>(designed.Value));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, LoadSettingsTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return CaseName(info.param.name); });

class SettingsTest : public LoadSettingsTest {};

TEST_F(SettingsTest, HiddenStartPutsTheIconUpAndKeepsTheClockHidden) {
  TApplication app;
  Application = &app;
  {
    TRegistry store;
    WriteFullSettings(store);
    store.OpenKey(SettingsKey, false);
    store.WriteBool("Hidden", true);
  }
  auto* form = new TForm1(&area);
  app.Adopt(form);
  EXPECT_TRUE(form->ti->Active());
  EXPECT_EQ(form->Hide1->text(), "&Show");
  EXPECT_FALSE(app.ShowMainForm);
  EXPECT_TRUE(messages.Boxes.empty());
  // Saving while hidden keeps the flag.
  form->SaveSettings();
  TRegistry probe;
  probe.OpenKey(SettingsKey, false);
  EXPECT_TRUE(probe.ReadBool("Hidden"));
  app.DestroyForms();
  Application = nullptr;
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameClock) {
  WriteDesignedSettings();
  {
    TForm1 first(&area);
    first.move(77, -5);
    TimeFormatText = "dddd hh:nn";
    TFont font{"DejaVu Sans Mono", 41, 0x00AA00, fsBold | fsStrikeOut};
    first.Label1->SetFont(font);
    font.Color = 0x0000AA;
    first.lblShadow->SetFont(font);
    first.SetAlphaBlendValue(7);
    first.SetColor(0x112233);
    first.SetTransparentColor(false);
    first.SetShadowVisible(false);
    ShadowDepthValue = 11;
    first.show();
    first.SaveSettings();
  }
  TimeFormatText = "x";
  ShadowDepthValue = 2;
  TForm1 second(&area);
  EXPECT_EQ(second.pos(), QPoint(77, -5));
  EXPECT_EQ(TimeFormatText, "dddd hh:nn");
  EXPECT_EQ(second.Label1->Font(), (TFont{"DejaVu Sans Mono", 41, 0x00AA00, fsBold | fsStrikeOut}));
  EXPECT_EQ(second.lblShadow->Font().Color, 0x0000AAu);
  EXPECT_EQ(second.AlphaBlendValue(), 7);
  EXPECT_EQ(second.Color(), 0x112233u);
  EXPECT_FALSE(second.TransparentColor());
  EXPECT_FALSE(second.lblShadow->isVisibleTo(&second));
  EXPECT_EQ(ShadowDepthValue, 11);
  EXPECT_FALSE(second.ti->Active());
  EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(SettingsTest, SaveWritesTheFourteenValuesWithTheirTypes) {
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  TForm1 form(&area);
  form.show();
  form.SaveSettings();
  TRegistry probe;
  ASSERT_TRUE(probe.OpenKey(SettingsKey, false));
  const char* texts[] = {"TimeFormat", "Font"};
  for (const char* name : texts) EXPECT_EQ(test::StoredType(probe, name), rdString) << name;
  const char* numbers[] = {"WinLeft",   "WinTop",      "FontSize",  "FontColor",
                           "FontStyle", "Alpha",       "BackColor", "Background",
                           "Shadow",    "ShadowColor", "Hidden",    "ShadowDepth"};
  for (const char* name : numbers) EXPECT_EQ(test::StoredType(probe, name), rdInteger) << name;
  EXPECT_EQ(probe.ReadInteger("WinLeft"), -40);
  EXPECT_EQ(probe.ReadString("Font"), "DejaVu Serif");
  EXPECT_EQ(probe.ReadInteger("Background"), 1);
  EXPECT_EQ(probe.ReadInteger("Hidden"), 0);
}

// An import completes a key with the designed settings: they must be the designed clock's,
// or an imported key would start a clock other than a first run does.
TEST_F(SettingsTest, TheDesignedSettingsAreWhatAFirstRunSaves) {
  TForm1 form(&area);  // no key: the first run, its terms answered
  ASSERT_EQ(terms.Runs, 1);
  form.show();
  EXPECT_EQ(form.SettingValues(), DesignedSettings());
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenReportsEverySave) {
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  TForm1 form(&area);
  // A store whose folder cannot exist: every save fails, the program goes on.
  SettingsStore = std::make_unique<TRegistry>("/proc/velvetdial/registry.db");
  form.SaveSettings();
  form.SaveSettings();
  EXPECT_EQ(messages.Headlines(),
            (std::vector<std::string>{"Error writing config to the registry",
                                      "Error writing config to the registry"}));
  // Beneath its own words, the message says what could not be done.
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[0].Text).find("/proc/velvetdial/registry.db"),
            std::string::npos)
      << messages.Boxes[0].Text;
}

// Another program takes the store while the clock runs (a sqlite3 shell, a backup tool). The
// automatic save waits for it no longer than about a tick, for it runs on the thread that
// ticks and every second and alarm would stand still meanwhile; it says what kept it from
// saving. The saves the user waits for wait as long as ever.
TEST_F(SettingsTest, AStoreLockedWhileRunningHoldsNoTickUpAndSaysWhy) {
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  TForm1 form(&area);  // its store as the program makes it
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(TRegistry::DefaultStorePath().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  form.NextSave = Now();
  QElapsedTimer waited;
  waited.start();
  form.tmrTimer();
  ProcessEvents();  // the save runs just after the tick
  const qint64 waitedMs = waited.elapsed();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_LT(waitedMs, 2500) << "the clock stood still while another program held its store";
  ASSERT_EQ(messages.Headlines(),
            (std::vector<std::string>{"Error writing config to the registry"}));
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[0].Text).find("database is locked"),
            std::string::npos)
      << messages.Boxes[0].Text;
}

// The child of a death test: a store the user may read but not write. Root ignores
// permission bits, so the child gives up root before it opens the store.
void SaveIntoAReadOnlyStore(const std::string& home) {
  const auto fail = [](const std::string& what) {
    std::fprintf(stderr, "read-only save: %s\n", what.c_str());
    std::_Exit(1);
  };
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  chmod(home.c_str(), 0755);
  chmod((home + "/VelvetDial").c_str(), 0555);
  chmod((home + "/VelvetDial/registry.db").c_str(), 0444);
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  MessageRecorder messages;
  FakeNotificationArea area;
  TForm1 form(&area);  // reading still works
  if (form.pos() != QPoint(-40, 300)) fail("the settings were not read");
  TfmAlarms alarms;
  fmAlarms = &alarms;
  NewAlarm(alarms.FAlarms.get());
  form.SaveSettings();
  form.SaveSettings();
  fmAlarms = nullptr;
  const std::vector<std::string> expected(2, "Error writing config to the registry");
  if (messages.Headlines() != expected) fail("expected one message per save");
  TRegistry probe;
  probe.OpenKey(SettingsKey, false);
  if (probe.ValueExists("Alarms")) fail("the alarms were written");
  std::_Exit(0);
}

TEST_F(SettingsTest, EverySaveIntoAReadOnlyStoreSaysSoOnceAndSkipsTheAlarms) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SaveIntoAReadOnlyStore(home.Path()), ::testing::ExitedWithCode(0), "");
}

// Another program holds the store locked while the clock starts (a sqlite3 shell, a backup
// or sync tool). The settings and alarms in it are out of reach, not absent: no first-run
// terms, no save over them, and once the lock is gone they are read and saving resumes.
TEST_F(SettingsTest, ALockedStoreAtStartIsNoFirstRunAndIsNotWrittenOver) {
  {
    TRegistry store;
    WriteFullSettings(store);
    store.OpenKey(SettingsKey, false);
    store.WriteInteger("WinLeft", 100);
    store.WriteInteger("WinTop", 5000);  // below every screen
    store.WriteInteger("FontSize", 20);
    store.WriteInteger("Hidden", 1);
    Talarms alarms;
    for (const char* name : {"one", "two", "three"}) NewAlarm(&alarms)->FAlarmName = name;
    const auto bytes = WriteAlarmsTo(&alarms);
    store.WriteBinaryData("Alarms", bytes.data(), static_cast<int>(bytes.size()));
  }
  const std::string path = TRegistry::DefaultStorePath();
  const std::string before = ReadFileBytes(path);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto programsStore = NewSettingsStore;
  NewSettingsStore = [] { return std::make_unique<TRegistry>(TRegistry::DefaultStorePath(), 20); };

  TApplication app;
  Application = &app;
  CreateForms(app);
  EXPECT_EQ(terms.Runs, 0) << "taken for a first run";
  ASSERT_EQ(messages.Boxes.size(), 2u);
  EXPECT_EQ(messages.Headlines()[0], "Error reading config");
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[0].Text).find("database is locked"),
            std::string::npos)
      << messages.Boxes[0].Text;
  EXPECT_EQ(messages.Boxes[1].Caption, "ERROR loading data from the registry");
  EXPECT_EQ(fmAlarms->FAlarms->Count(), 0);
  Form1->show();  // as the start-up shows a clock whose settings could not be read
  NewAlarm(fmAlarms->FAlarms.get())->FAlarmName = "made meanwhile";

  // Saves while the store is still locked write nothing over it; the automatic one says
  // nothing, the user's own (OK in the settings window) says that it could not save.
  Form1->SaveSettings();
  fmAlarms->Close();
  EXPECT_EQ(messages.Boxes.size(), 2u);
  // The user sets the opacity and confirms it with OK meanwhile.
  Form1->SetAlphaBlendValue(77);
  fmSettings->Button1Click();
  ASSERT_EQ(messages.Boxes.size(), 3u);
  EXPECT_EQ(messages.Headlines()[2], "Error writing config to the registry");
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[2].Text).find("nothing was saved"),
            std::string::npos)
      << messages.Boxes[2].Text;

  // The lock goes away: the next save reads what is stored first, then writes. What the
  // user changed meanwhile stays as the user left it; the rest comes from the store.
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  EXPECT_EQ(ReadFileBytes(path), before);
  Form1->SaveSettings();
  EXPECT_EQ(messages.Boxes.size(), 3u);
  EXPECT_EQ(Form1->AlphaBlendValue(), 77) << "the confirmed opacity was reverted";
  EXPECT_EQ(Form1->pos().x(), 100);
  const QRect screen = Form1->screen()->availableGeometry();
  EXPECT_EQ(Form1->geometry().bottom(), screen.bottom()) << "the place read late, brought in";
  EXPECT_EQ(Form1->Label1->Font().Size, 20);
  std::vector<std::string> names;
  for (int i = 0; i < fmAlarms->FAlarms->Count(); ++i)
    names.push_back(fmAlarms->FAlarms->Items(i)->FAlarmName);
  EXPECT_EQ(names, (std::vector<std::string>{"made meanwhile", "one", "two", "three"}));
  TRegistry probe;
  ASSERT_TRUE(probe.OpenKey(SettingsKey, false));
  EXPECT_EQ(probe.ReadInteger("WinLeft"), 100);
  EXPECT_EQ(probe.ReadInteger("WinTop"), Form1->y());
  EXPECT_EQ(probe.ReadInteger("FontSize"), 20);
  EXPECT_EQ(probe.ReadInteger("Alpha"), 77);
  EXPECT_EQ(probe.ReadInteger("Hidden"), 1) << "the stored Hidden was written over";
  Talarms stored;
  ReadAlarmsFrom(
      [&] {
        const std::string data = probe.ReadBinaryData("Alarms");
        return std::vector<std::uint8_t>(data.begin(), data.end());
      }(),
      &stored);
  EXPECT_EQ(stored.Count(), 4);

  NewSettingsStore = programsStore;
  app.DestroyForms();
  Application = nullptr;
}

// A store that had to be set aside is the user's data at stake: it gets a warning of its own.
TEST_F(SettingsTest, ADamagedStoreIsReportedWithAWarning) {
  std::filesystem::create_directories(home.Path() + "/VelvetDial");
  WriteFileBytes(TRegistry::DefaultStorePath(), std::string(4096, 'x'));
  TForm1 form(&area);
  ASSERT_FALSE(messages.Boxes.empty());
  EXPECT_EQ(messages.Boxes[0].Flags, MB_ICONWARNING);
  EXPECT_EQ(messages.Boxes[0].Text.rfind("The settings store ", 0), 0u) << messages.Boxes[0].Text;
}

TEST_F(SettingsTest, AutostartEntryFollowsTheExecutable) {
  const TAutoStartEntry entry;
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  // No entry: creating the clock writes none and says nothing.
  {
    TForm1 form(&area);
    EXPECT_FALSE(entry.Exists());
    form.SetAutoStart(false);
    EXPECT_FALSE(form.IsAutoStart());
  }
  // An entry left by a program that has moved: the start rewrites it with this executable.
  entry.Write("/old/place/velvetdial");
  TForm1 form(&area);
  std::ifstream in(entry.EntryPath());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("/old/place"), std::string::npos);
  EXPECT_NE(text.find(QCoreApplication::applicationFilePath().toStdString()), std::string::npos);
  EXPECT_TRUE(form.IsAutoStart());
  EXPECT_TRUE(messages.Boxes.empty());
}

// A desktop turns autostart off inside the entry; a start must keep that entry, or a
// system-wide entry of the same name would start the clock again at the next logon.
TEST_F(SettingsTest, AStartKeepsAnAutostartEntryThatTheDesktopTurnedOff) {
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  const TAutoStartEntry entry;
  entry.Write("/usr/bin/velvetdial");
  std::string text = ReadFileBytes(entry.EntryPath()) + "Hidden=true\n";
  WriteFileBytes(entry.EntryPath(), text);
  TForm1 form(&area);
  EXPECT_FALSE(form.IsAutoStart());
  EXPECT_EQ(ReadFileBytes(entry.EntryPath()), text);
}

TEST_F(SettingsTest, AutostartThatCannotBeWrittenSaysSo) {
  {
    TRegistry store;
    WriteFullSettings(store);
  }
  TForm1 form(&area);
  // The autostart folder's place is taken by a file.
  std::ofstream(home.Path() + "/autostart") << "not a folder";
  form.SetAutoStart(true);
  EXPECT_EQ(messages.Headlines(), std::vector<std::string>{"Error setting registry data"});
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[0].Text), "") << "what was at fault";
  // No autostart folder at all: no entry, nothing to say.
  EXPECT_FALSE(form.IsAutoStart());
  EXPECT_EQ(messages.Texts().size(), 1u);

  // An entry that cannot be looked at (a link to itself): said, answered as no entry.
  std::filesystem::remove(home.Path() + "/autostart");
  std::filesystem::create_directory(home.Path() + "/autostart");
  std::filesystem::create_symlink("VelvetDial.desktop",
                                  home.Path() + "/autostart/VelvetDial.desktop");
  EXPECT_FALSE(form.IsAutoStart());
  EXPECT_EQ(messages.Headlines(),
            (std::vector<std::string>{"Error setting registry data", "Error accessing registry"}));
  EXPECT_NE(MessageRecorder::Detail(messages.Boxes[1].Text), "") << "what was at fault";
}

}  // namespace
}  // namespace vd::test
