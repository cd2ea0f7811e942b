#include "platform/store/TRegistry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <vector>

#include "RawStore.h"
#include "StoreProbe.h"
#include "TempConfigHome.h"
#include "platform/store/SqliteMemory.h"

namespace vd {
namespace {

using test::RawStore;
using test::ReadFileBytes;
using test::StoredType;
using test::StoredValue;
using test::TempConfigHome;
using test::WriteFileBytes;

constexpr const char* kSettingsKey = "\\Software\\VelvetDial1.1";

/// The message of the ERegistryException that `action` raises; a test fails when none does.
std::string RaisedMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERegistryException& e) {
    return e.what();
  }
  ADD_FAILURE() << "no ERegistryException";
  return {};
}

/// The key that the value operations of `reg` work on, as the file shows it ("" for the
/// root): a probe value is written, found by its key in the file, and deleted again.
std::string ValueKeyOf(TRegistry& reg, const std::string& storePath) {
  constexpr const char* kProbe = "(probe)";
  reg.WriteString(kProbe, "");
  std::string key = "(the probe was not written)";
  for (const auto& value : RawStore(storePath).Values())
    if (value.name == kProbe) key = value.key;
  reg.DeleteValue(kProbe);
  return key;
}

class RegistryTest : public ::testing::Test {
 protected:
  TempConfigHome home;
  std::string storePath = TRegistry::DefaultStorePath();
  std::string storeFolder = home.Path() + "/VelvetDial";

  /// The names in the store's folder that start with `prefix`.
  std::vector<std::string> FolderEntries(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(storeFolder)) {
      const auto name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RegistryTest, StorePathFollowsXdgConfigHome) {
  EXPECT_EQ(storePath, home.Path() + "/VelvetDial/registry.db");
  EXPECT_EQ(TRegistry().StorePath(), storePath);

  // A relative XDG_CONFIG_HOME is not a valid setting and falls back to ~/.config.
  test::ScopedEnv homeDir("HOME", home.Path() + "/user");
  for (const auto& value : {std::optional<std::string>("relative/config"),
                            std::optional<std::string>(""), std::optional<std::string>()}) {
    test::ScopedEnv config("XDG_CONFIG_HOME", value);
    EXPECT_EQ(TRegistry::DefaultStorePath(), home.Path() + "/user/.config/VelvetDial/registry.db")
        << "XDG_CONFIG_HOME=" << value.value_or("(unset)");
  }
}

TEST_F(RegistryTest, ReadingAnEmptyStoreMakesNoFiles) {
  TRegistry reg;
  EXPECT_EQ(reg.StoreProblem(), "");
  EXPECT_FALSE(reg.OpenKey(kSettingsKey, false));
  // No key was opened: a relative path still starts at the root, which always exists.
  EXPECT_TRUE(reg.KeyExists(""));
  EXPECT_FALSE(reg.KeyExists(kSettingsKey));
  EXPECT_TRUE(reg.KeyExists("\\"));  // the root always exists
  EXPECT_FALSE(reg.ValueExists("Alarms"));
  EXPECT_EQ(reg.GetDataSize("Alarms"), -1);
  EXPECT_EQ(reg.ReadString("TimeFormat"), "");
  EXPECT_FALSE(reg.DeleteValue("VelvetDial"));
  EXPECT_FALSE(reg.DeleteKey(kSettingsKey));
  EXPECT_FALSE(std::filesystem::exists(storeFolder));
}

TEST_F(RegistryTest, FirstWriteMakesAPrivateFolderAndFile) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  EXPECT_EQ(test::PermissionBits(storeFolder), 0700u);
  EXPECT_EQ(test::PermissionBits(storePath), 0600u);
  reg.WriteInteger("WinLeft", 1);
  EXPECT_EQ(test::PermissionBits(storePath), 0600u);
}

TEST_F(RegistryTest, CreatingAKeyCreatesEveryKeyAboveIt) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\VelvetDial1.1\\Deep", true));
  EXPECT_EQ(ValueKeyOf(reg, storePath), "Software\\VelvetDial1.1\\Deep");
  EXPECT_TRUE(reg.KeyExists("\\Software"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\VelvetDial1.1"));
  EXPECT_EQ(RawStore(storePath).Keys(),
            (std::vector<std::string>{"Software", "Software\\VelvetDial1.1",
                                      "Software\\VelvetDial1.1\\Deep"}));
}

TEST_F(RegistryTest, PathsResolveFromTheRootOrTheOpenKey) {
  struct Case {
    const char* open;  // the key open before, nullptr for none
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "Software\\Run", "Software\\Run"},
      {nullptr, "\\Software\\Run", "Software\\Run"},
      {"\\Software", "Sub", "Software\\Sub"},
      {"\\Software", "Sub\\Deeper", "Software\\Sub\\Deeper"},
      {"\\Software", "\\Other", "Other"},
      {"\\Software", "\\", ""},
      {"\\Software", "", "Software"},
      {"\\Software", "A\\\\B\\", "Software\\A\\B"},
      {nullptr, "\\\\X\\\\", "X"},
  };
  TRegistry reg;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("open ") + (c.open ? c.open : "(none)") + ", key " + c.key);
    reg.CloseKey();
    if (c.open) {
      ASSERT_TRUE(reg.OpenKey(c.open, true));
    }
    ASSERT_TRUE(reg.OpenKey(c.key, true));
    EXPECT_EQ(ValueKeyOf(reg, storePath), c.expected);
    EXPECT_TRUE(reg.KeyExists(std::string("\\") + c.expected));
  }
}

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndKeepsTheOpenKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software", true));
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  EXPECT_FALSE(reg.OpenKey("\\Missing", false));
  EXPECT_EQ(ValueKeyOf(reg, storePath), "Software");
  EXPECT_FALSE(reg.KeyExists("\\Software\\Missing"));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreLetterCase) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteInteger("WinLeft", 5);
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\velvetdial1.1", false));
  EXPECT_EQ(reg.ReadInteger("winleft"), 5);
  reg.WriteInteger("WINLEFT", 7);
  ASSERT_TRUE(reg.OpenKey("\\software\\VELVETDIAL1.1\\Sub", true));

  RawStore raw(storePath);
  // Still one row for the value and no second spelling of a key.
  const auto values = raw.Values();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "WinLeft");
  EXPECT_EQ(values[0].data, std::string("\x07\0\0\0", 4));
  EXPECT_EQ(raw.Keys().size(), 3u);
}

TEST_F(RegistryTest, CloseKeyAndAChangeOfRootLeaveNoKeyOpen) {
  TRegistry reg;
  reg.CloseKey();  // nothing open: no effect
  EXPECT_EQ(ValueKeyOf(reg, storePath), "");

  ASSERT_TRUE(reg.OpenKey("\\Software", true));
  reg.CloseKey();
  EXPECT_EQ(ValueKeyOf(reg, storePath), "");
  ASSERT_TRUE(reg.OpenKey("Sub", true));  // relative to the root now
  EXPECT_EQ(ValueKeyOf(reg, storePath), "Sub");

  reg.SetRootKey(HKEY_CURRENT_USER);  // the same root: the key stays open
  EXPECT_EQ(ValueKeyOf(reg, storePath), "Sub");

  const auto otherRoot = static_cast<HKEY>(0x80000002u);
  reg.SetRootKey(otherRoot);
  EXPECT_EQ(reg.RootKey(), otherRoot);
  // This store keeps only the current user's keys; another root holds nothing and takes nothing.
  EXPECT_FALSE(reg.OpenKey("\\Sub", false));
  EXPECT_FALSE(reg.OpenKey("\\Other", true));
  EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger("X", 1); }), "Failed to set data for 'X'");

  reg.SetRootKey(HKEY_CURRENT_USER);
  // "Sub" was closed on the way: nothing in the other root can be seen, and back here the
  // values are the root's again.
  EXPECT_EQ(ValueKeyOf(reg, storePath), "");
  EXPECT_TRUE(reg.OpenKey("\\Sub", false));
  EXPECT_FALSE(reg.KeyExists("\\Other"));
}

TEST_F(RegistryTest, ReadsFollowTheValueTypes) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteString("Text", "hh:mm:ss");
  reg.WriteValue("Expand", rdExpandString, std::string("%HOME%\\x") + '\0');
  reg.WriteInteger("Number", -123456);
  reg.WriteInteger("Big", INT_MAX);
  reg.WriteInteger("Small", INT_MIN);
  reg.WriteBool("Yes", true);
  reg.WriteBool("No", false);
  reg.WriteInteger("Two", 2);
  const char bytes[] = {1, 2, 3};
  reg.WriteBinaryData("Bin", bytes, 3);
  reg.WriteString("Empty", "");

  EXPECT_EQ(reg.ReadString("Text"), "hh:mm:ss");
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%\\x");
  EXPECT_EQ(reg.ReadString("Empty"), "");
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.ReadInteger("Number"), -123456);
  EXPECT_EQ(reg.ReadInteger("Big"), INT_MAX);
  EXPECT_EQ(reg.ReadInteger("Small"), INT_MIN);
  EXPECT_TRUE(reg.ReadBool("Yes"));
  EXPECT_FALSE(reg.ReadBool("No"));
  EXPECT_TRUE(reg.ReadBool("Two"));  // any nonzero number is true
  EXPECT_TRUE(reg.ReadBool("Number"));

  struct Refusal {
    std::function<void()> read;
    const char* message;
  };
  const Refusal refusals[] = {
      {[&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
      {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
      {[&] { reg.ReadBool("Text"); }, "Invalid data type for 'Text'"},
      {[&] { reg.ReadInteger("Bin"); }, "Invalid data type for 'Bin'"},
      {[&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
      {[&] { reg.ReadString("Bin"); }, "Invalid data type for 'Bin'"},
  };
  for (const auto& r : refusals) EXPECT_EQ(RaisedMessage(r.read), r.message);

  EXPECT_EQ(StoredType(reg, "Text"), rdString);
  EXPECT_EQ(StoredType(reg, "Expand"), rdExpandString);
  EXPECT_EQ(StoredType(reg, "Number"), rdInteger);
  EXPECT_EQ(StoredType(reg, "Bin"), rdBinary);
  EXPECT_EQ(StoredType(reg, "Missing"), -1);
  EXPECT_EQ(reg.GetDataSize("Text"), 9);  // with the terminating zero
  EXPECT_EQ(reg.GetDataSize("Empty"), 1);
  EXPECT_EQ(reg.GetDataSize("Number"), 4);
  EXPECT_EQ(reg.GetDataSize("Bin"), 3);
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);

  EXPECT_TRUE(reg.ValueExists("Text"));
  EXPECT_TRUE(reg.DeleteValue("TEXT"));
  EXPECT_FALSE(reg.ValueExists("Text"));
  EXPECT_FALSE(reg.DeleteValue("Text"));
  // Values belong to their key.
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_FALSE(reg.ValueExists("Number"));
}

TEST_F(RegistryTest, BinaryDataHasItsOwnRules) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  const std::string stored("\x02\x01\x06\x00\xff\x00", 6);
  reg.WriteBinaryData("Alarms", stored.data(), static_cast<int>(stored.size()));
  reg.WriteString("Text", "abc");
  reg.WriteValue("Expand", rdExpandString, std::string("abc") + '\0');
  reg.WriteInteger("Number", 1);

  ASSERT_EQ(reg.GetDataSize("Alarms"), 6);
  std::string buffer(6, '?');
  EXPECT_EQ(reg.ReadBinaryData("Alarms", buffer.data(), 6), 6);
  EXPECT_EQ(buffer, stored);
  std::string roomy(10, '?');
  EXPECT_EQ(reg.ReadBinaryData("Alarms", roomy.data(), 10), 6);
  EXPECT_EQ(roomy.substr(0, 6), stored);

  const auto readInto = [&](const char* name, int size) {
    return [&reg, name, size] {
      std::vector<char> b(16);
      reg.ReadBinaryData(name, b.data(), size);
    };
  };
  EXPECT_EQ(RaisedMessage(readInto("Alarms", 5)), "Invalid data type for 'Alarms'");
  EXPECT_EQ(RaisedMessage(readInto("Text", 16)), "Invalid data type for 'Text'");
  EXPECT_EQ(RaisedMessage(readInto("Expand", 16)), "Invalid data type for 'Expand'");
  EXPECT_EQ(RaisedMessage(readInto("Number", 16)), "Invalid data type for 'Number'");
  EXPECT_EQ(RaisedMessage(readInto("Missing", 16)), "Failed to get data for 'Missing'");

  // An empty value is a real value of size 0, and binary data replaces a text value.
  reg.WriteBinaryData("Empty", nullptr, 0);
  EXPECT_TRUE(reg.ValueExists("Empty"));
  EXPECT_EQ(reg.GetDataSize("Empty"), 0);
  EXPECT_EQ(reg.ReadBinaryData("Empty", nullptr, 0), 0);
  reg.WriteBinaryData("Text", "xy", 2);
  EXPECT_EQ(StoredType(reg, "Text"), rdBinary);
  EXPECT_EQ(RaisedMessage([&] { reg.WriteBinaryData("Bad", nullptr, 4); }),
            "Failed to set data for 'Bad'");
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtreeAndNothingElse) {
  TRegistry reg;
  for (const char* key :
       {"\\A", "\\A\\B", "\\A\\B\\C", "\\AB", "\\A B", "\\A_", "\\A_\\Child", "\\A%"}) {
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("Where", key);
  }
  reg.CloseKey();

  EXPECT_TRUE(reg.DeleteKey("\\a"));  // letter case does not matter here either
  RawStore raw(storePath);
  // (The file sorts them without regard to case, so '_' comes before 'B'.)
  EXPECT_EQ(raw.Keys(), (std::vector<std::string>{"A B", "A%", "A_", "A_\\Child", "AB"}));
  std::vector<std::string> valueKeys;
  for (const auto& v : raw.Values()) valueKeys.push_back(v.key);
  EXPECT_EQ(valueKeys, (std::vector<std::string>{"A B", "A%", "A_", "A_\\Child", "AB"}));

  // '_' and '%' in a key name are plain characters, not patterns.
  EXPECT_TRUE(reg.DeleteKey("\\A_"));
  EXPECT_EQ(raw.Keys(), (std::vector<std::string>{"A B", "A%", "AB"}));

  // A relative path starts at the open key.
  ASSERT_TRUE(reg.OpenKey("\\AB\\Sub", true));
  ASSERT_TRUE(reg.OpenKey("\\AB", false));
  EXPECT_TRUE(reg.DeleteKey("Sub"));
  EXPECT_FALSE(reg.KeyExists("\\AB\\Sub"));
  EXPECT_TRUE(reg.KeyExists("\\AB"));

  EXPECT_FALSE(reg.DeleteKey("\\Missing"));
  EXPECT_FALSE(reg.DeleteKey("\\"));
  EXPECT_TRUE(reg.KeyExists("\\A B"));
}

TEST_F(RegistryTest, FileHoldsTheDocumentedRowsAndBytes) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", -2);
    reg.WriteString("Font", "Verdana");
    reg.WriteValue("Path", rdExpandString, std::string("%HOME%") + '\0');
    reg.WriteBinaryData("Alarms", "\x02\x00", 2);
    reg.WriteString("Name", "Caf\xC3\xA9");
  }
  RawStore raw(storePath);
  EXPECT_EQ(raw.Keys(), (std::vector<std::string>{"Software", "Software\\VelvetDial1.1"}));
  const auto values = raw.Values();
  ASSERT_EQ(values.size(), 5u);
  struct Expected {
    const char* name;
    int type;
    std::string data;
  };
  const Expected expected[] = {
      {"Alarms", 3, std::string("\x02\x00", 2)},          {"Font", 1, std::string("Verdana\0", 8)},
      {"Name", 1, std::string("Caf\xC3\xA9\0", 6)},       {"Path", 2, std::string("%HOME%\0", 7)},
      {"WinLeft", 4, std::string("\xFE\xFF\xFF\xFF", 4)},
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(values[i].key, "Software\\VelvetDial1.1");
    EXPECT_EQ(values[i].name, expected[i].name);
    EXPECT_EQ(values[i].type, expected[i].type);
    EXPECT_EQ(values[i].data, expected[i].data);
    EXPECT_EQ(values[i].sqlType, "blob");
  }
}

TEST_F(RegistryTest, ReadsValuesWrittenByAnotherTool) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  }
  RawStore(storePath).Exec(
      "INSERT INTO reg_values VALUES ('software\\velvetdial1.1', 'Alpha', 4, x'80000000');"
      "INSERT INTO reg_values VALUES ('Software\\VelvetDial1.1', 'NoZero', 1, CAST('abc' AS BLOB));"
      "INSERT INTO reg_values VALUES ('Software\\VelvetDial1.1', 'Odd', 7, x'0102');");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("Alpha"), 128);
  EXPECT_EQ(reg.ReadString("NoZero"), "abc");  // a text without its zero byte is still whole
  EXPECT_EQ(StoredType(reg, "Odd"), 7);
  char buffer[2];
  EXPECT_EQ(reg.ReadBinaryData("Odd", buffer, 2), 2);  // unknown types read as bytes
}

TEST_F(RegistryTest, TwoAccessorsShareOneFile) {
  TRegistry first;
  TRegistry second;  // made before the file exists
  ASSERT_TRUE(first.OpenKey(kSettingsKey, true));
  first.WriteInteger("WinLeft", 10);

  ASSERT_TRUE(second.OpenKey(kSettingsKey, false));
  EXPECT_EQ(second.ReadInteger("WinLeft"), 10);
  second.WriteString("Font", "Verdana");
  EXPECT_EQ(first.ReadString("Font"), "Verdana");

  // A key deleted by the other program takes no more values.
  second.CloseKey();
  ASSERT_TRUE(second.DeleteKey("\\Software"));
  EXPECT_FALSE(first.KeyExists(kSettingsKey));
  EXPECT_EQ(RaisedMessage([&] { first.WriteInteger("WinTop", 1); }),
            "Failed to set data for 'WinTop'");
  EXPECT_TRUE(RawStore(storePath).Values().empty());
}

// Another program can hold the file locked past the busy timeout (a sqlite3 shell, a backup
// or sync tool, a slow network home). Reads must then say that the store could not be read,
// never that the key or the value is missing, and writes must change nothing.
TEST_F(RegistryTest, ALockedStoreIsUnreadableNotEmpty) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 100);
    reg.WriteBinaryData("Alarms", "\x02\x00", 2);
  }
  RawStore holder(storePath);
  holder.Exec("BEGIN EXCLUSIVE");
  TRegistry reg(storePath, 20);
  EXPECT_EQ(reg.StoreProblem(), "");  // nothing is wrong with the file itself
  EXPECT_THROW(reg.KeyExists(kSettingsKey), ERegistryUnreadable);
  EXPECT_FALSE(reg.OpenKey(kSettingsKey, false));

  holder.Exec("COMMIT");
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  holder.Exec("BEGIN EXCLUSIVE");
  EXPECT_THROW(reg.ValueExists("WinLeft"), ERegistryUnreadable);
  EXPECT_THROW(reg.ReadInteger("WinLeft"), ERegistryUnreadable);
  EXPECT_THROW(reg.ReadString("Font"), ERegistryUnreadable);
  EXPECT_THROW(reg.ReadBinaryData("Alarms"), ERegistryUnreadable);
  EXPECT_THROW(reg.WriteInteger("WinLeft", 0), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("WinLeft"));
  holder.Exec("COMMIT");

  // A missing value is no store failure.
  try {
    reg.ReadInteger("WinTop");
    ADD_FAILURE() << "a missing value read";
  } catch (const ERegistryUnreadable&) {
    ADD_FAILURE() << "a missing value was taken for an unreadable store";
  } catch (const ERegistryException&) {
  }
  EXPECT_EQ(reg.ReadInteger("WinLeft"), 100);
  EXPECT_EQ(reg.ReadBinaryData("Alarms"), std::string("\x02\x00", 2));
}

// A moment of low memory says nothing about the file: it is unreadable for now, as a locked
// one is, never set aside as damaged (the next start would look like a first run) nor refused
// for good. Only SQLite's requests are refused here, at its allocator's seam.
TEST_F(RegistryTest, AShortageOfMemoryIsUnreadableForNowNotDamage) {
  struct Shortage {
    const char* what;
    std::function<bool(int)> refuse;
  };
  const Shortage shortages[] = {
      {"every request, so that even opening the file fails", [](int) { return true; }},
      {"the requests for pages, so that the file opens but cannot be examined",
       [](int bytes) { return bytes >= 1024; }},
  };
  for (const Shortage& shortage : shortages) {
    SCOPED_TRACE(shortage.what);
    std::filesystem::remove_all(storeFolder);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      reg.WriteInteger("WinLeft", 100);
    }
    const std::string before = ReadFileBytes(storePath);
    struct TFault {
      explicit TFault(std::function<bool(int)> refuse) { SetSqliteAllocationFault(refuse); }
      ~TFault() { SetSqliteAllocationFault({}); }
    };
    auto fault = std::make_unique<TFault>(shortage.refuse);
    TRegistry reg;
    EXPECT_THROW(reg.KeyExists(kSettingsKey), ERegistryUnreadable);
    EXPECT_THROW(reg.ReadInteger("WinLeft"), ERegistryUnreadable);
    EXPECT_THROW(reg.WriteInteger("WinTop", 1), ERegistryException);
    fault.reset();

    EXPECT_EQ(FolderEntries("registry.db.damaged-"), std::vector<std::string>{});
    EXPECT_EQ(reg.StoreProblem().find("damaged"), std::string::npos) << reg.StoreProblem();
    EXPECT_EQ(ReadFileBytes(storePath), before);
    // The memory is back: the same accessor reads and writes again.
    EXPECT_TRUE(reg.KeyExists(kSettingsKey));
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_EQ(reg.ReadInteger("WinLeft"), 100);
    reg.WriteInteger("WinTop", 1);
    EXPECT_EQ(reg.ReadInteger("WinTop"), 1);
  }
}

// A reader that holds its lock lets the delete run but not commit: the value stays, and the
// answer must say so.
TEST_F(RegistryTest, ADeleteThatCannotCommitSaysNo) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteString("Font", "Verdana");
  }
  RawStore reader(storePath);
  reader.Exec("BEGIN; SELECT count(*) FROM reg_values;");
  TRegistry reg(storePath, 20);
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_FALSE(reg.DeleteValue("Font"));
  reader.Exec("COMMIT");
  EXPECT_EQ(reg.ReadString("Font"), "Verdana");
}

TEST_F(RegistryTest, AStoreThatCannotBeCreatedRefusesWrites) {
  // The store's folder is taken by a plain file: even root cannot make it a folder.
  WriteFileBytes(storeFolder, "in the way");
  TRegistry reg;
  EXPECT_EQ(reg.StoreProblem(), "");
  EXPECT_FALSE(reg.OpenKey(kSettingsKey, true));
  EXPECT_TRUE(reg.KeyExists(""));  // no key opened: a relative path starts at the root
  EXPECT_FALSE(reg.ValueExists("Alarms"));
  EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger("WinLeft", 1); }),
            "Failed to set data for 'WinLeft'");
  EXPECT_EQ(RaisedMessage([&] { reg.WriteBinaryData("Alarms", "x", 1); }),
            "Failed to set data for 'Alarms'");
  EXPECT_EQ(ReadFileBytes(storeFolder), "in the way");
}

// The child process of a death test: takes write access away for real, then checks that
// the store reads but refuses every write. Reports through its exit code and stderr.
void CheckReadOnlyStore(const std::string& path) {
  const auto fail = [](const char* what) {
    std::fprintf(stderr, "read-only store: %s\n", what);
    std::_Exit(1);
  };
  // Root ignores permission bits; a user without rights over the file sees them.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  if (access(path.c_str(), W_OK) == 0) fail("the file is still writable; the test proves nothing");

  TRegistry reg(path);
  if (!reg.StoreProblem().empty()) fail("a problem was reported");
  if (!reg.OpenKey(kSettingsKey, true)) fail("an existing key did not open");
  if (reg.ReadInteger("WinLeft") != 42) fail("WinLeft not read");
  if (reg.ReadString("Font") != "Verdana") fail("Font not read");
  const auto refused = [&](const std::function<void()>& write, const std::string& message) {
    try {
      write();
    } catch (const ERegistryException& e) {
      return message == e.what();
    }
    return false;
  };
  if (!refused([&] { reg.WriteInteger("WinLeft", 1); }, "Failed to set data for 'WinLeft'"))
    fail("WriteInteger");
  if (!refused([&] { reg.WriteString("Font", "x"); }, "Failed to set data for 'Font'"))
    fail("WriteString");
  if (!refused([&] { reg.WriteBinaryData("Alarms", "x", 1); }, "Failed to set data for 'Alarms'"))
    fail("WriteBinaryData");
  if (reg.OpenKey("\\New", true)) fail("a new key was created");
  if (reg.DeleteValue("Font")) fail("a value was deleted");
  if (reg.DeleteKey(kSettingsKey)) fail("a key was deleted");
  if (reg.ReadInteger("WinLeft") != 42) fail("WinLeft changed");
  std::_Exit(0);
}

TEST_F(RegistryTest, AReadOnlyStoreReadsButRefusesWrites) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 42);
    reg.WriteString("Font", "Verdana");
  }
  const std::string before = ReadFileBytes(storePath);
  chmod(home.Path().c_str(), 0755);  // the unprivileged child must reach the file
  chmod(storeFolder.c_str(), 0555);
  chmod(storePath.c_str(), 0444);

  EXPECT_EXIT(CheckReadOnlyStore(storePath), ::testing::ExitedWithCode(0), "");

  EXPECT_EQ(ReadFileBytes(storePath), before);
  chmod(storeFolder.c_str(), 0700);
  chmod(storePath.c_str(), 0600);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("WinLeft"), 42);
}

void CheckUnreadableStore(const std::string& path) {
  const auto fail = [](const char* what) {
    std::fprintf(stderr, "unreadable store: %s\n", what);
    std::_Exit(1);
  };
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  if (access(path.c_str(), R_OK) == 0) fail("the file is still readable; the test proves nothing");

  TRegistry reg(path);
  const std::string problem = "The settings store " + path + " could not be read (";
  if (reg.StoreProblem().rfind(problem, 0) != 0) fail("no clear problem reported");
  if (reg.OpenKey(kSettingsKey, false)) fail("a key opened");
  try {
    reg.KeyExists(kSettingsKey);
    fail("a refused store read as one without the key");
  } catch (const ERegistryUnreadable&) {
  }
  if (reg.OpenKey(kSettingsKey, true)) fail("a key was created");
  try {
    reg.WriteInteger("WinLeft", 1);
    fail("a write was taken");
  } catch (const ERegistryException&) {
  }

  // Once the user moves the file out of the way, the next save starts a new store.
  if (rename(path.c_str(), (path + ".kept").c_str()) != 0) fail("cannot move the file away");
  if (reg.OpenKey(kSettingsKey, false)) fail("a key opened in no store");
  if (!reg.OpenKey(kSettingsKey, true)) fail("no key could be created after the move");
  try {
    reg.WriteInteger("WinLeft", 7);
  } catch (const ERegistryException&) {
    fail("the save after the move was refused");
  }
  std::_Exit(0);
}

TEST_F(RegistryTest, AnUnreadableStoreIsLeftAloneUntilMovedAway) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 42);
  }
  const std::string before = ReadFileBytes(storePath);
  chmod(home.Path().c_str(), 0755);
  chmod(storeFolder.c_str(), 0777);  // the folder would even let the file be replaced
  chmod(storePath.c_str(), 0);

  EXPECT_EXIT(CheckUnreadableStore(storePath), ::testing::ExitedWithCode(0), "");

  EXPECT_EQ(ReadFileBytes(storePath + ".kept"), before);
  EXPECT_TRUE(FolderEntries("registry.db.damaged-").empty());
  TRegistry reg;
  EXPECT_EQ(reg.StoreProblem(), "");
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("WinLeft"), 7);
}

/// Fills a store with enough rows to span several pages, then returns its bytes.
std::string SeveralPagesOfStore(const std::string& path) {
  {
    TRegistry reg(path);
    for (int i = 0; i < 60; ++i) {
      EXPECT_TRUE(reg.OpenKey("\\Key" + std::to_string(i), true));
      reg.WriteString("Padding", std::string(200, 'p'));
    }
  }
  return ReadFileBytes(path);
}

std::string PseudoRandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST_F(RegistryTest, ADamagedStoreIsKeptAsideAndANewOneStarted) {
  struct Damage {
    const char* what;
    std::function<std::string()> bytes;
  };
  const Damage cases[] = {
      {"random bytes", [] { return PseudoRandomBytes(8192); }},
      {"a short text", [] { return std::string("not a database\n"); }},
      {"a corrupt page",
       [&] {
         std::string bytes = SeveralPagesOfStore(storePath);
         EXPECT_GT(bytes.size(), 3u * 4096u);
         bytes.replace(4096, 4096, PseudoRandomBytes(4096));
         return bytes;
       }},
      // SQLite refuses such a file as "unsupported file format", a plain error rather than
      // its word for damage; no SQLite has written a schema format above 4.
      {"a header naming an unknown schema format",
       [&] {
         std::string bytes = SeveralPagesOfStore(storePath);
         bytes[47] = 5;  // the low byte of the big-endian schema format number
         return bytes;
       }},
      // Every page is sound, but the index of the values no longer agrees with their table:
      // a lookup by name would miss its row, and a write would add a second one.
      {"an index that disagrees with its table",
       [&] {
         {
           TRegistry reg;
           EXPECT_TRUE(reg.OpenKey(kSettingsKey, true));
           reg.WriteInteger("WinLeft", 1);
           reg.WriteInteger("WinTop", 2);
         }
         const int page = RawStore(storePath).RootPage("sqlite_autoindex_reg_values_1");
         std::string bytes = ReadFileBytes(storePath);
         const std::size_t pageSize =
             static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
         const std::size_t at = bytes.find("WinLeft", (page - 1) * pageSize);
         EXPECT_LT(at, page * pageSize) << "the name is not in the index's page";
         bytes[at + 6] = 'u';  // still in order: "WinLefu" sorts before "WinTop"
         return bytes;
       }},
      // A schema record whose size fields claim more than memory can hold: SQLite answers
      // "out of memory" for it, every time (a fuzzer's finding).
      {"a schema record that SQLite cannot hold in memory",
       [] { return ReadFileBytes(VD_TEST_DATA_DIR "/store-schema-out-of-memory.db"); }},
      // A schema record longer than SQLite takes any text or blob to be: "string or blob too
      // big" (a fuzzer's finding).
      {"a schema record too big for SQLite",
       [] { return ReadFileBytes(VD_TEST_DATA_DIR "/store-schema-too-big.db"); }},
      {"another program's tables",
       [&] {
         std::filesystem::remove(storePath);
         RawStore(storePath, true).Exec("CREATE TABLE reg_values (k TEXT, v TEXT)");
         return ReadFileBytes(storePath);
       }},
  };
  std::filesystem::create_directories(storeFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : FolderEntries("registry.db"))
      std::filesystem::remove(storeFolder + "/" + old);
    const std::string damaged = c.bytes();
    WriteFileBytes(storePath, damaged);

    TRegistry reg;
    const auto aside = FolderEntries("registry.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    const std::string asidePath = storeFolder + "/" + aside[0];
    EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(registry\.db\.damaged-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_EQ(reg.StoreProblem(), "The settings store " + storePath +
                                      " was damaged; it was kept as " + asidePath +
                                      " and a new store was started.");
    EXPECT_EQ(ReadFileBytes(asidePath), damaged);
    EXPECT_FALSE(std::filesystem::exists(storePath));

    // The program goes on with an empty store, and the next save works.
    EXPECT_FALSE(reg.OpenKey(kSettingsKey, false));
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 3);
    TRegistry again;
    EXPECT_EQ(again.StoreProblem(), "");
    ASSERT_TRUE(again.OpenKey(kSettingsKey, false));
    EXPECT_EQ(again.ReadInteger("WinLeft"), 3);
  }
}

TEST_F(RegistryTest, SettingAsideTwiceKeepsBothFiles) {
  std::filesystem::create_directories(storeFolder);
  WriteFileBytes(storePath, "first damage");
  TRegistry first;
  WriteFileBytes(storePath, "second damage");
  TRegistry second;
  const auto aside = FolderEntries("registry.db.damaged-");
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> kept;
  for (const auto& name : aside) kept.push_back(ReadFileBytes(storeFolder + "/" + name));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage"}));
  EXPECT_NE(first.StoreProblem(), second.StoreProblem());
}

// SQLite finds a table by its name in any letter case, whatever its schema row calls its
// kind. Reads must see the tables that writes use, or a sound store reads as empty (the
// first-run terms again) while every save still goes into it.
TEST_F(RegistryTest, ReadsFindTheTablesThatWritesUse) {
  const std::pair<const char*, const char*> oddRows[] = {
      {"a table whose kind is spelt in capitals",
       "UPDATE sqlite_master SET type = 'tablE' WHERE name = 'reg_keys'"},
      {"a table whose name has a capital",
       "UPDATE sqlite_master SET name = 'reg_Values' "
       "WHERE name = 'reg_values'"},
  };
  for (const auto& [what, change] : oddRows) {
    SCOPED_TRACE(what);
    std::filesystem::remove(storePath);
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
      reg.WriteInteger("WinLeft", 42);
    }
    {
      RawStore raw(storePath);
      raw.Exec("PRAGMA writable_schema = ON");
      raw.Exec(change);
    }
    TRegistry reg;
    EXPECT_EQ(reg.StoreProblem(), "");
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_EQ(reg.ReadInteger("WinLeft"), 42);
    reg.WriteInteger("WinLeft", 7);
    EXPECT_EQ(reg.ReadInteger("WinLeft"), 7);
  }
}

TEST_F(RegistryTest, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
  std::filesystem::create_directories(storeFolder);
  WriteFileBytes(storePath, "");
  TRegistry reg;
  EXPECT_EQ(reg.StoreProblem(), "");
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteInteger("WinLeft", 1);
  EXPECT_TRUE(FolderEntries("registry.db.damaged-").empty());
}

TEST_F(RegistryTest, DamageWhileRunningRaisesInsteadOfCrashing) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteInteger("WinLeft", 1);
  const std::string garbage = PseudoRandomBytes(8192);
  WriteFileBytes(storePath, garbage);  // the same file, overwritten in place

  EXPECT_EQ(RaisedMessage([&] { reg.ReadInteger("WinLeft"); }), "Failed to get data for 'WinLeft'");
  EXPECT_EQ(RaisedMessage([&] { reg.ReadString("Font"); }), "Failed to get data for 'Font'");
  EXPECT_EQ(RaisedMessage([&] { reg.ValueExists("WinLeft"); }), "Failed to get data for 'WinLeft'");
  EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger("WinLeft", 2); }),
            "Failed to set data for 'WinLeft'");
  EXPECT_FALSE(reg.OpenKey("\\Software", false));
  EXPECT_FALSE(reg.DeleteKey("\\Software"));
  EXPECT_EQ(ReadFileBytes(storePath), garbage);
}

// The store file can go away while the clock runs: the user clears the settings folder,
// a sync tool moves it, another instance sets a damaged one aside. Saves after that must
// land in a file at the usual place, not in the one that is gone.
TEST_F(RegistryTest, AStoreFileTakenAwayWhileRunningIsStartedAgain) {
  struct TakeAway {
    const char* what;
    std::function<void()> act;
    const char* keptAs;  // where the old file still is, relative to the folder; nullptr if gone
  };
  const TakeAway cases[] = {
      {"deleted", [&] { std::filesystem::remove(storePath); }, nullptr},
      {"renamed away", [&] { std::filesystem::rename(storePath, storeFolder + "/moved.db"); },
       "moved.db"},
      {"damaged, then set aside by another instance",
       [&] {
         WriteFileBytes(storePath, PseudoRandomBytes(8192));
         TRegistry other;
         EXPECT_NE(other.StoreProblem(), "");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(storeFolder);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 1);
    reg.WriteString("Font", "Verdana");

    c.act();
    EXPECT_FALSE(std::filesystem::exists(storePath));
    // Reads find an empty store and make no file.
    EXPECT_FALSE(reg.ValueExists("WinLeft"));
    EXPECT_EQ(reg.ReadString("Font"), "");
    EXPECT_FALSE(reg.KeyExists(kSettingsKey));
    EXPECT_FALSE(std::filesystem::exists(storePath));
    // The open key went with the file; a value alone does not bring it back.
    EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger("WinTop", 2); }),
              "Failed to set data for 'WinTop'");
    // It stays open and reads as deleted (the root, which always exists, would not).
    EXPECT_FALSE(reg.KeyExists(""));

    // The next save opens its key with creation, as every save does, and is kept.
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 3);
    EXPECT_EQ(reg.ReadInteger("WinLeft"), 3);
    EXPECT_EQ(test::PermissionBits(storePath), 0600u);
    TRegistry fresh;
    EXPECT_EQ(fresh.StoreProblem(), "");
    ASSERT_TRUE(fresh.OpenKey(kSettingsKey, false));
    EXPECT_EQ(fresh.ReadInteger("WinLeft"), 3);
    EXPECT_FALSE(fresh.ValueExists("Font"));
    EXPECT_FALSE(fresh.ValueExists("WinTop"));

    if (c.keptAs) {
      // The file that was moved keeps what it held and gets nothing more.
      const auto values = RawStore(storeFolder + "/" + c.keptAs).Values();
      ASSERT_EQ(values.size(), 2u);
      EXPECT_EQ(values[0].name, "Font");
      EXPECT_EQ(values[1].name, "WinLeft");
      EXPECT_EQ(values[1].data, std::string("\x01\0\0\0", 4));
    }
  }
}

TEST_F(RegistryTest, AStoreReplacedWhileRunningIsReadFromThen) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  reg.WriteInteger("WinLeft", 1);
  reg.WriteString("Font", "Verdana");

  // Another valid store, made elsewhere and moved over the file whole, as a sync tool does.
  const std::string incoming = storeFolder + "/incoming.db";
  const auto moveIn = [&](const std::function<void(TRegistry&)>& fill) {
    {
      TRegistry other(incoming);
      fill(other);
    }
    std::filesystem::rename(incoming, storePath);
  };
  moveIn([](TRegistry& other) {
    ASSERT_TRUE(other.OpenKey(kSettingsKey, true));
    other.WriteInteger("WinLeft", 7);
    ASSERT_TRUE(other.OpenKey("\\Other", true));
  });
  EXPECT_EQ(reg.ReadInteger("WinLeft"), 7);
  EXPECT_FALSE(reg.ValueExists("Font"));
  EXPECT_TRUE(reg.KeyExists("\\Other"));
  reg.WriteInteger("WinTop", 8);
  {
    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKey(kSettingsKey, false));
    EXPECT_EQ(fresh.ReadInteger("WinLeft"), 7);
    EXPECT_EQ(fresh.ReadInteger("WinTop"), 8);
  }

  // A store without the open key: the key reads as deleted and takes no values.
  moveIn([](TRegistry& other) { ASSERT_TRUE(other.OpenKey("\\Elsewhere", true)); });
  EXPECT_FALSE(reg.ValueExists("WinLeft"));
  EXPECT_EQ(RaisedMessage([&] { reg.WriteInteger("WinLeft", 9); }),
            "Failed to set data for 'WinLeft'");
  EXPECT_EQ(RawStore(storePath).Keys(), std::vector<std::string>{"Elsewhere"});
  EXPECT_TRUE(RawStore(storePath).Values().empty());
}

TEST_F(RegistryTest, AnyTypeIsKeptAsItIsAndValuesListInTheOrderFirstWritten) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
  const std::vector<TRegValue> written = {
      {"Zeta", 7, std::string("a\0b\0\0", 5)},                            // REG_MULTI_SZ
      {"Alpha", 11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},  // REG_QWORD
      {"", 0, ""},                                                        // the default value
      {"Big", static_cast<int>(0xFFFF0001u), "\xFF"},
  };
  for (const TRegValue& v : written) reg.WriteValue(v.Name, v.Type, v.Data);
  EXPECT_EQ(reg.ReadValues(), written);
  // Written again, a value keeps its place.
  reg.WriteValue("zeta", 3, "new");
  auto values = reg.ReadValues();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], (TRegValue{"Zeta", 3, "new"}));
  EXPECT_EQ(StoredType(reg, "Alpha"), 11);
  EXPECT_EQ(reg.ReadBinaryData("Alpha"), written[1].Data);

  const auto stored = RawStore(storePath).Values();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[1].name, "Alpha");
  EXPECT_EQ(stored[1].type, 11);
  EXPECT_EQ(stored[1].sqlType, "blob");

  // Another key's values, or none at all, are not listed.
  reg.CloseKey();
  EXPECT_TRUE(reg.ReadValues().empty());
  EXPECT_TRUE(TRegistry(home.Path() + "/none.db").ReadValues().empty());
}

// Several writes as one: all of them or none, and another program sees nothing until the end.
TEST_F(RegistryTest, ATransactionKeepsAllItsWritesOrNone) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 1);
    reg.WriteString("Font", "Verdana");
  }
  const auto before = RawStore(storePath).Values();
  TRegistry reg;
  TRegistry other(storePath, 20);
  EXPECT_THROW(reg.InTransaction([&] {
    ASSERT_TRUE(reg.DeleteKey(kSettingsKey));
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 2);
    // Reads inside see the transaction's own writes; another program still sees the old ones.
    EXPECT_EQ(reg.ReadValues(),
              (std::vector<TRegValue>{{"WinLeft", 4, std::string("\2\0\0\0", 4)}}));
    ASSERT_TRUE(other.OpenKey(kSettingsKey, false));
    EXPECT_EQ(other.ReadString("Font"), "Verdana");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(RawStore(storePath).Values().size(), before.size());
  EXPECT_EQ(RawStore(storePath).Values()[1].data, before[1].data);

  reg.CloseKey();
  reg.InTransaction([&] {
    ASSERT_TRUE(reg.DeleteKey(kSettingsKey));
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 3);
    reg.InTransaction([&] { reg.WriteValue("Alarms", 3, "x"); });  // joins the outer one
    EXPECT_TRUE(reg.DeleteValue("Alarms"));
    reg.WriteValue("Alarms", 3, std::string("\x02\x00", 2));
  });
  ASSERT_TRUE(other.OpenKey(kSettingsKey, false));
  EXPECT_FALSE(other.ValueExists("Font"));
  EXPECT_EQ(other.ReadInteger("WinLeft"), 3);
  EXPECT_EQ(other.ReadBinaryData("Alarms"), std::string("\x02\x00", 2));
  // Each write on its own is a transaction again afterwards.
  reg.WriteInteger("WinTop", 4);
  EXPECT_EQ(other.ReadInteger("WinTop"), 4);
}

TEST_F(RegistryTest, ATransactionTheStoreRefusesChangesNothing) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteInteger("WinLeft", 1);
  }
  TRegistry reg(storePath, 20);
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  {
    // Held by another writer: the transaction does not begin, and its body never runs.
    RawStore holder(storePath);
    holder.Exec("BEGIN IMMEDIATE");
    bool ran = false;
    const std::string message = RaisedMessage([&] { reg.InTransaction([&] { ran = true; }); });
    EXPECT_EQ(message.rfind("The settings store " + storePath + " refused the change (", 0), 0u)
        << message;
    EXPECT_FALSE(ran);
    holder.Exec("COMMIT");
  }
  {
    // A reader holds on: the writes are done but cannot be committed, so none is kept.
    RawStore reader(storePath);
    reader.Exec("BEGIN; SELECT count(*) FROM reg_values;");
    EXPECT_THROW(reg.InTransaction([&] {
      reg.WriteInteger("WinLeft", 2);
      reg.WriteInteger("WinTop", 2);
    }),
                 ERegistryException);
    reader.Exec("COMMIT");
  }
  // A write inside that failed spoils the whole, even when the body goes on.
  EXPECT_THROW(reg.InTransaction([&] {
    reg.WriteInteger("WinLeft", 3);
    reg.SetRootKey(static_cast<HKEY>(0x80000002u));
    EXPECT_FALSE(reg.OpenKey("\\Software", true));
    reg.SetRootKey(HKEY_CURRENT_USER);
  }),
               ERegistryException);
  ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
  EXPECT_EQ(reg.ReadInteger("WinLeft"), 1);
  EXPECT_FALSE(reg.ValueExists("WinTop"));
}

}  // namespace
}  // namespace vd
