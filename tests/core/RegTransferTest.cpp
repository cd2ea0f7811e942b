// Registry files into the real store and out of it: the settings key only, all or nothing,
// the alarms read before anything is written, and the way back byte for byte.
#include "settings/RegTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RawStore.h"
#include "TempConfigHome.h"
#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"
#include "alarms/Talarms.h"
#include "platform/store/RegFile.h"
#include "platform/text/DateTime.h"
#include "platform/text/Utf8.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"

namespace vd {
namespace {

using namespace std::string_literals;
using test::RawStore;

// One alarm, "Tea" with the reminder "Kettle", daily, armed, due 1 June 2005 16:30.
const std::string kTea =
    "02,01,06,03,54,65,61,06,00,06,06,4b,65,74,74,6c,65,05,00,00,00,00,00,b0,68,96,0e,40,02,"
    "06,09,06,00";

std::string Version5(const std::string& text) {
  return "\xFF\xFE" + Utf8ToUtf16Le("Windows Registry Editor Version 5.00\r\n\r\n" + text);
}

// A file as someone makes it by hand, in the older 8-bit form.
const std::string kHandMade =
    "REGEDIT4\r\n"
    "\r\n"
    "; from the old computer\r\n"
    "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"
    "\"TimeFormat\"=\"hh:mm\"\r\n"
    "\"WinLeft\"=dword:00000064\r\n"
    "\"Font\"=\"Caf\xE9 Sans\"\r\n"
    "\"Alarms\"=hex:" +
    kTea.substr(0, 60) +
    "\\\r\n"
    "  " +
    kTea.substr(60) +
    "\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    "\"VelvetDial\"=\"C:\\\\Program Files\\\\VelvetDial\\\\VelvetDial.exe\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1\\Sub]\r\n";

class RegTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([] { return 38504.5; });
  }
  void TearDown() override { SetClock({}); }

  /// A key as the clock saves it: every setting, some of them the user's, and an alarm list.
  void Seed(TRegistry& store) {
    ASSERT_TRUE(store.OpenKey(SettingsKey, true));
    store.WriteString("TimeFormat", "hh:mm:ss");
    store.WriteInteger("WinLeft", -20);
    store.WriteString("Font", "Caf\xC3\xA9 \xE2\x82\xAC");
    store.WriteBool("Hidden", true);
    store.WriteBinaryData(AlarmsValueName, "\x02\x00", 2);
    CompleteSettings(store);
    store.CloseKey();
  }

  /// Every row of the store file, keys and values.
  struct Rows {
    std::vector<std::string> keys;
    std::vector<test::StoredValue> values;
    bool operator==(const Rows&) const = default;
  };
  Rows RowsOf(const std::string& path) {
    RawStore raw(path);
    return {raw.Keys(), raw.Values()};
  }

  /// The message of the ERegFileError that importing `file` raises, with its line.
  std::string Refusal(TRegistry& store, const std::string& file, int* line = nullptr) {
    try {
      ImportRegFile(store, file);
    } catch (const ERegFileError& e) {
      if (line) *line = e.Line();
      return e.what();
    }
    ADD_FAILURE() << "imported";
    return {};
  }

  test::TempConfigHome home;
  std::string storePath = TRegistry::DefaultStorePath();
};

TEST_F(RegTransfer, AHandMadeFileGivesTheClockItsSettingsAndAlarms) {
  TRegistry store;
  const TRegImport result = ImportRegFile(store, kHandMade);
  EXPECT_EQ(result.Written, 4);
  EXPECT_EQ(result.SkippedKeys, 2);
  EXPECT_FALSE(result.KeyDeleted);
  // The clock would call a key without its other settings damaged: they are given their
  // designed values, so the clock starts from the file without a word.
  EXPECT_EQ(result.Completed, 11);

  SettingsStore = std::make_unique<TRegistry>();
  ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, false));
  EXPECT_EQ(SettingsStore->ReadString("TimeFormat"), "hh:mm");
  EXPECT_EQ(SettingsStore->ReadInteger("WinLeft"), 100);
  EXPECT_EQ(SettingsStore->ReadString("Font"), "Caf\xC3\xA9 Sans");
  for (const TSettingValue& designed : DesignedSettings())
    EXPECT_TRUE(SettingsStore->ValueExists(designed.Name)) << designed.Name;
  EXPECT_EQ(SettingsStore->ReadInteger("Alpha"), 128);
  EXPECT_EQ(SettingsStore->ReadString("TimeFormat"), "hh:mm") << "the file's own value stays";
  Talarms alarms;
  LoadAlarms(&alarms);
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(alarms.Items(0)->FAlarmName, "Tea");
  EXPECT_EQ(alarms.Items(0)->FReminder, "Kettle");
  EXPECT_DOUBLE_EQ(alarms.Items(0)->FWhen, 38504.6875);
  SettingsStore.reset();
  // Nothing of the other keys came in.
  EXPECT_EQ(RawStore(storePath).Keys(),
            (std::vector<std::string>{"Software", "Software\\VelvetDial1.1"}));
}

// Out and in again: an export imported into an empty store gives the same rows, and exports
// again to the same bytes.
TEST_F(RegTransfer, AnExportImportsIntoAnEmptyStoreAsTheSameRows) {
  {
    TRegistry store;
    Seed(store);
    ASSERT_TRUE(store.OpenKey(SettingsKey, false));
    store.WriteValue("Sound", rdExpandString, "%HOME%/bell.ogg\0"s);
    store.WriteValue("Multi", 7, "a\0b\0\0"s);
    store.WriteValue("Qword", 11, "\x01\x02\x03\x04\x05\x06\x07\x08");
    store.WriteValue("NoZero", 1, "abc");
    store.WriteValue("", 1, "default\0"s);
  }
  TRegistry store;
  const std::string file = ExportRegFile(store);
  ASSERT_EQ(file.substr(0, 2), "\xFF\xFE");

  test::TempConfigHome empty;
  TRegistry fresh;
  const TRegImport imported = ImportRegFile(fresh, file);
  EXPECT_EQ(imported.Written, 20);
  EXPECT_EQ(imported.Completed, 0) << "a key the clock saved is complete";
  EXPECT_EQ(RowsOf(TRegistry::DefaultStorePath()), RowsOf(storePath));
  EXPECT_EQ(ExportRegFile(fresh), file);
}

TEST_F(RegTransfer, DeletionsAndMergeFollowTheFileInOrder) {
  TRegistry store;
  Seed(store);
  const TRegImport result =
      ImportRegFile(store, Version5("[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"
                                    "\"Hidden\"=-\r\n"
                                    "\"Missing\"=-\r\n"
                                    "\"Alpha\"=dword:00000080\r\n"));
  EXPECT_EQ(result.Written, 1);
  EXPECT_EQ(result.Deleted, 1);
  ASSERT_TRUE(store.OpenKey(SettingsKey, false));
  // A setting the file deletes takes its designed value, as one the key never had.
  EXPECT_EQ(result.Completed, 1);
  EXPECT_EQ(store.ReadInteger("Hidden"), 0);
  EXPECT_EQ(store.ReadInteger("Alpha"), 128);
  EXPECT_EQ(store.ReadString("TimeFormat"), "hh:mm:ss");  // what the file does not name stays
  store.CloseKey();

  // The key deleted first and given anew: the file's values, the rest as designed.
  const TRegImport replaced =
      ImportRegFile(store, Version5("[-HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n\r\n"
                                    "[hkey_current_user\\SOFTWARE\\velvetdial1.1\\]\r\n"
                                    "\"WinTop\"=dword:00000005\r\n"));
  EXPECT_TRUE(replaced.KeyDeleted);
  ASSERT_TRUE(store.OpenKey(SettingsKey, false));
  ASSERT_EQ(store.ReadValues().size(), DesignedSettings().size());
  EXPECT_EQ(store.ReadInteger("WinTop"), 5);
  EXPECT_EQ(store.ReadInteger("WinLeft"), 0);
  store.CloseKey();

  EXPECT_TRUE(ImportRegFile(store, Version5("[-HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"))
                  .KeyDeleted);
  EXPECT_FALSE(store.KeyExists(SettingsKey));
  EXPECT_TRUE(ExportRegFile(store).empty());
}

// A fault anywhere changes nothing, the lines before it included.
TEST_F(RegTransfer, ABadFileChangesNothingAndSaysWhy) {
  TRegistry store;
  Seed(store);
  const auto before = RowsOf(storePath);
  struct Bad {
    std::string file;
    int line;
    std::string words;
  };
  const std::string key =
      "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n\"WinLeft\"=dword:00000001\r\n";
  const Bad cases[] = {
      {Version5(key + "\"WinTop\"=dword:1\r\n"), 5, "eight hex digits"},
      {Version5(key + "\"Alarms\"=hex:02,01,06\r\n"), 5,
       "the value \"Alarms\" does not read as alarms (Stream read error)"},
      {Version5(key + "\"Alarms\"=hex:02,01,02\r\n"), 5, "(Invalid property value)"},
      {Version5(key + "\"alarms\"=\"none\"\r\n"), 5, "(Invalid data type for 'Alarms')"},
      {Version5(key + "\"Alarms\"=hex:" + kTea + "\r\n\"Alarms\"=dword:00000000\r\n"), 6,
       "Invalid data type"},
  };
  for (const Bad& bad : cases) {
    int line = 0;
    const std::string message = Refusal(store, bad.file, &line);
    EXPECT_NE(message.find(bad.words), std::string::npos) << message;
    EXPECT_EQ(line, bad.line) << message;
    EXPECT_EQ(RowsOf(storePath), before);
  }
  // A bad value that a later line takes back is never stored, so it is no fault.
  EXPECT_NO_THROW(ImportRegFile(
      store,
      Version5(key + "\"Alarms\"=hex:00\r\n\"Alarms\"=-\r\n\"Alarms\"=hex:" + kTea + "\r\n")));
}

// A file cut anywhere either says so and changes nothing, or is complete up to a line that
// the cut left whole; the alarms it leaves always read.
TEST_F(RegTransfer, AFileCutAnywhereNeverStoresBrokenAlarms) {
  const std::string file = Version5(
      "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n\"TimeFormat\"=\"hh:mm\"\r\n"
      "\"Alarms\"=hex:" +
      kTea.substr(0, 60) + "\\\r\n  " + kTea.substr(60) + "\r\n\"WinLeft\"=dword:00000064\r\n");
  const std::string cutStore = home.Path() + "/cut.db";
  TRegistry store(cutStore);
  Seed(store);
  const auto before = RowsOf(cutStore);
  int refused = 0;
  for (std::size_t length = 0; length < file.size(); ++length) {
    try {
      ImportRegFile(store, file.substr(0, length));
    } catch (const ERegFileError&) {
      ++refused;
      ASSERT_EQ(RowsOf(cutStore), before) << "cut at " << length;
      continue;
    }
    ASSERT_TRUE(store.OpenKey(SettingsKey, false));
    const std::string alarms = store.ReadBinaryData(AlarmsValueName);
    store.CloseKey();
    Talarms loaded;
    EXPECT_NO_THROW(
        ReadAlarmsFrom(std::vector<std::uint8_t>(alarms.begin(), alarms.end()), &loaded))
        << "cut at " << length;
    Seed(store);  // back to where it was
  }
  EXPECT_GT(refused, static_cast<int>(file.size()) * 9 / 10);
  EXPECT_NO_THROW(ImportRegFile(store, file));
}

TEST_F(RegTransfer, AThousandAlarmsComeThrough) {
  Talarms alarms;
  for (int i = 0; i < 1000; ++i) {
    Talarm* alarm = NewAlarm(&alarms);
    alarm->FAlarmName = "Alarm " + std::to_string(i);
    alarm->FReminder = i % 2 ? "R\xC3\xA9union" : "";
    alarm->FWhen = 38504.5 + i / 1440.0;
    alarm->FRepeat = static_cast<std::uint8_t>(i % 10);
  }
  const std::vector<std::uint8_t> bytes = WriteAlarmsTo(&alarms);
  TRegFile file;
  file.Keys.push_back({SettingsKeyInRegFile, false, 0, {}});
  file.Keys[0].Values.push_back({{"Alarms", 3, std::string(bytes.begin(), bytes.end())}, false, 0});

  TRegistry store;
  ImportRegFile(store, file.Write());
  SettingsStore = std::make_unique<TRegistry>();
  Talarms loaded;
  LoadAlarms(&loaded);
  SettingsStore.reset();
  ASSERT_EQ(loaded.Count(), 1000);
  EXPECT_EQ(loaded.Items(999)->FAlarmName, "Alarm 999");
  EXPECT_EQ(loaded.Items(999)->FReminder, "R\xC3\xA9union");
  EXPECT_EQ(WriteAlarmsTo(&loaded), bytes);
}

TEST_F(RegTransfer, AStoreThatRefusesKeepsWhatItHad) {
  {
    TRegistry store;
    Seed(store);
  }
  const auto before = RowsOf(storePath);
  RawStore holder(storePath);
  holder.Exec("BEGIN IMMEDIATE");
  TRegistry store(storePath, 20);
  EXPECT_THROW(ImportRegFile(store, kHandMade), ERegistryException);
  holder.Exec("COMMIT");
  EXPECT_EQ(RowsOf(storePath), before);

  // Nothing for the settings key: the store is not even made.
  test::TempConfigHome empty;
  TRegistry none;
  EXPECT_EQ(ImportRegFile(none, Version5("[HKEY_CURRENT_USER\\Software\\Other]\r\n")).SkippedKeys,
            1);
  EXPECT_FALSE(std::filesystem::exists(TRegistry::DefaultStorePath()));
}

}  // namespace
}  // namespace vd
