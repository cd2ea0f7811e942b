/*
 * Tests that alarm collections make a round trip through one binary value under the settings key,
 * and how loading and saving fail. Every test gets its own temporary config home. SetUp installs a
 * fresh global store and pins the clock to a constant, and TearDown releases both. Store plants
 * raw bytes through that store, bypassing SaveAlarms, so fixtures or damaged data can be loaded.
 * StoredValue reads the persisted bytes back through a second, independent TRegistry. LoadError
 * turns a thrown message into a string and leaves behind whatever the collection received before
 * the throw.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmStore.h"
#include "alarms/Talarms.h"
#include "platform/store/TRegistry.h"
#include "platform/stream/EReadError.h"
#include "platform/text/DateTime.h"
#include "settings/SettingsStore.h"
#include "tests/core/StoreProbe.h"
#include "tests/core/TempConfigHome.h"

namespace vd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole fixture byte for byte; opening it in binary mode avoids any newline translation.
Bytes Fixture(const char* name) {
  std::ifstream in(fs::path(VD_TEST_DATA_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The real store in a configuration directory of its own.
class AlarmStore : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore = std::make_unique<TRegistry>();
    SetClock([] { return 38504.5; });
  }
  // TearDown runs before the members are destroyed, so the store is released while the temporary
  // home still exists.
  void TearDown() override {
    SettingsStore.reset();
    SetClock({});
  }

  // What another program would find under the settings key.
  Bytes StoredValue() {
    // It uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function
    // that has a value; on failure the read still goes ahead.
    TRegistry other;
    EXPECT_TRUE(other.OpenKey(SettingsKey, false));
    EXPECT_EQ(test::StoredType(other, AlarmsValueName), rdBinary);
    // The buffer is sized from GetDataSize, so ReadBinaryData fills exactly the stored length.
    Bytes bytes(static_cast<std::size_t>(other.GetDataSize(AlarmsValueName)));
    other.ReadBinaryData(AlarmsValueName, bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  }

  void Store(const Bytes& bytes) {
    // Store closes the key again, so a later load or save has to open it itself.
    ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, true));
    SettingsStore->WriteBinaryData(AlarmsValueName, bytes.data(), static_cast<int>(bytes.size()));
    SettingsStore->CloseKey();
  }

  std::string LoadError(Talarms& into) {
    try {
      LoadAlarms(&into);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  test::TempConfigHome home;
};

TEST_F(AlarmStore, NoKeyMeansNoAlarmsAndNoError) {
  Talarms alarms;
  EXPECT_EQ(LoadError(alarms), "");
  EXPECT_EQ(alarms.Count(), 0);
}

TEST_F(AlarmStore, NoValueMeansNoAlarmsAndNoError) {
  ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, true));
  // Writing an unrelated value makes the key exist while the alarms value stays absent.
  SettingsStore->WriteString("TimeFormat", "hh:mm");
  Talarms alarms;
  EXPECT_EQ(LoadError(alarms), "");
  EXPECT_EQ(alarms.Count(), 0);
}

TEST_F(AlarmStore, AlarmsOfAnotherTypeAreReported) {
  ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, true));
  // A string in place of binary data must raise ERegistryException and add no alarms.
  SettingsStore->WriteString(AlarmsValueName, "02 01");
  Talarms alarms;
  try {
    LoadAlarms(&alarms);
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'Alarms'");
  }
  EXPECT_EQ(alarms.Count(), 0);

  ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, true));
  // An integer is refused in the same way.
  SettingsStore->WriteInteger(AlarmsValueName, 1);
  EXPECT_EQ(LoadError(alarms), "Invalid data type for 'Alarms'");
  EXPECT_EQ(alarms.Count(), 0);
}

TEST_F(AlarmStore, AnEmptyValueIsAReadError) {
  // A zero-length value counts as a read error, unlike an empty collection, which is stored as two
  // bytes.
  Store({});
  Talarms alarms;
  EXPECT_EQ(LoadError(alarms), "Stream read error");
  EXPECT_EQ(alarms.Count(), 0);
}

TEST_F(AlarmStore, TheStoredFixtureLoads) {
  Store(Fixture("alarms-tea.bin"));
  Talarms alarms;
  ASSERT_EQ(LoadError(alarms), "");
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(alarms.Items(0)->FAlarmName, "Tea");
  EXPECT_EQ(alarms.Items(0)->FReminder, "Kettle");
  EXPECT_EQ(alarms.Items(0)->FWhen, 38504.6875);
  EXPECT_EQ(alarms.Items(0)->FRepeat, 6);
  EXPECT_TRUE(alarms.Items(0)->FArmed);
}

TEST_F(AlarmStore, SavingWritesExactlyTheFixtureAndClosesTheKey) {
  Talarms alarms;
  // A Talarm built with the collection passed in joins it, so Count becomes 1.
  auto* tea = new Talarm(&alarms);
  tea->FAlarmName = "Tea";
  tea->FReminder = "Kettle";
  tea->FWhen = 38504.6875;
  tea->FRepeat = 6;
  tea->FArmed = true;
  SaveAlarms(&alarms);
  // With the key closed the values are the root's, and the root holds none.
  EXPECT_TRUE(SettingsStore->ReadValues().empty());
  const Bytes fixture = Fixture("alarms-tea.bin");
  ASSERT_EQ(fixture.size(), 33u);
  EXPECT_EQ(StoredValue(), fixture);
}

TEST_F(AlarmStore, SaveThenLoadGivesTheSameAlarms) {
  Talarms saved;
  // The -0.0 and the very large value are compared bitwise below, because -0.0 == 0.0 would hide a
  // lost sign.
  const TDateTime whens[] = {38504.6875, 38505.25, -0.0, 2958465.5};
  for (int i = 0; i < 4; ++i) {
    auto* a = new Talarm(&saved);
    a->FAlarmName = "Caf\xC3\xA9 " + std::to_string(i);
    a->FSound = i % 2 ? "/usr/share/sounds/bell.oga" : "";
    // Reminders of 0, 300, 600 and 900 characters; repeats of 0, 3, 6 and 9; only item 2 is
    // unarmed.
    a->FReminder = std::string(300 * i, 'z');
    a->FWhen = whens[i];
    a->FRepeat = static_cast<std::uint8_t>(i * 3);
    a->FArmed = i != 2;
  }
  SaveAlarms(&saved);
  // Saving again replaces the value rather than adding to it.
  SaveAlarms(&saved);

  Talarms loaded;
  ASSERT_EQ(LoadError(loaded), "");
  ASSERT_EQ(loaded.Count(), saved.Count());
  for (int i = 0; i < saved.Count(); ++i) {
    const Talarm* s = saved.Items(i);
    const Talarm* l = loaded.Items(i);
    EXPECT_EQ(l->FAlarmName, s->FAlarmName);
    EXPECT_EQ(l->FSound, s->FSound);
    EXPECT_EQ(l->FReminder, s->FReminder);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(l->FWhen), std::bit_cast<std::uint64_t>(s->FWhen));
    EXPECT_EQ(l->FRepeat, s->FRepeat);
    EXPECT_EQ(l->FArmed, s->FArmed);
    // FFiring is never restored by a load.
    EXPECT_FALSE(l->FFiring);
  }
  // Equality with a single serialization shows that the second save replaced the value instead of
  // appending to it.
  EXPECT_EQ(StoredValue(), WriteAlarmsTo(&saved));
}

TEST_F(AlarmStore, AnEmptyCollectionIsStoredAsACountOfZero) {
  // A fixture is planted first, so the test shows that saving nothing overwrites existing alarms.
  Store(Fixture("alarms-tea.bin"));
  Talarms none;
  SaveAlarms(&none);
  EXPECT_EQ(StoredValue(), (Bytes{0x02, 0x00}));
  Talarms loaded;
  EXPECT_EQ(LoadError(loaded), "");
  EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(AlarmStore, ADamagedValueKeepsTheAlarmsBeforeTheDamage) {
  Bytes bytes = Fixture("alarms-tea.bin");
  bytes[1] = 0x02;                               // two alarms announced
  bytes.insert(bytes.end(), {0x06, 0x02, 'n'});  // the second is cut inside its name
  Store(bytes);
  Talarms alarms;
  EXPECT_EQ(LoadError(alarms), "Stream read error");
  ASSERT_EQ(alarms.Count(), 2);
  EXPECT_EQ(alarms.Items(0)->FAlarmName, "Tea");
  // The partly read second alarm stays in the collection with its default name and armed state.
  EXPECT_EQ(alarms.Items(1)->FAlarmName, "Noname");
  EXPECT_TRUE(alarms.Items(1)->FArmed);
}

TEST_F(AlarmStore, AKeyThatCannotBeCreatedEndsTheSaveSilently) {
  // The store is dropped before a plain file takes its folder's place, so the new store meets that
  // file.
  SettingsStore.reset();
  test::WriteFileBytes(home.Path() + "/VelvetDial", "in the way");  // no folder, no store
  SettingsStore = std::make_unique<TRegistry>();
  Talarms alarms;
  new Talarm(&alarms);
  EXPECT_NO_THROW(SaveAlarms(&alarms));
  // The save neither throws nor touches the blocking file.
  EXPECT_EQ(test::ReadFileBytes(home.Path() + "/VelvetDial"), "in the way");
}

// The child of a death test: without write access for real, the save must raise the
// store's message and leave no key open.
void SaveIntoAReadOnlyStore() {
  const auto fail = [](const char* what) {
    std::fprintf(stderr, "read-only save: %s\n", what);
    // _Exit skips exit handlers and test teardown; the exit code alone reports to the parent's
    // EXPECT_EXIT.
    std::_Exit(1);
  };
  // Root ignores permission bits; a user without rights over the file sees them.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) fail("cannot drop root");
  SettingsStore = std::make_unique<TRegistry>();
  // This confirms the file really is unwritable, so a pass cannot come from a store that accepted
  // the write.
  if (access(SettingsStore->StorePath().c_str(), W_OK) == 0) fail("the store is writable");
  Talarms alarms;
  new Talarm(&alarms);
  try {
    SaveAlarms(&alarms);
    fail("no error");
  } catch (const ERegistryException& e) {
    // Any other message ends the child with that message printed.
    if (std::string(e.what()) != "Failed to set data for 'Alarms'") fail(e.what());
  }
  // Left open, the key would list the alarms stored before; the root holds no values.
  if (!SettingsStore->ReadValues().empty()) fail("the key was left open");
  std::_Exit(0);
}

TEST_F(AlarmStore, ARefusedWriteRaisesAndKeepsTheStoredValue) {
  const Bytes tea = Fixture("alarms-tea.bin");
  Store(tea);
  const std::string path = SettingsStore->StorePath();
  SettingsStore.reset();
  const std::string folder = fs::path(path).parent_path();
  chmod(home.Path().c_str(), 0755);  // the unprivileged child must reach the file
  chmod(folder.c_str(), 0555);
  chmod(path.c_str(), 0444);

  // Running in a child keeps the dropped privileges out of the parent; exit code 0 means every
  // check passed, and the empty pattern accepts any stderr.
  EXPECT_EXIT(SaveIntoAReadOnlyStore(), ::testing::ExitedWithCode(0), "");

  // Restoring the permissions lets the store reopen and the temporary home be removed.
  chmod(folder.c_str(), 0700);
  chmod(path.c_str(), 0600);
  SettingsStore = std::make_unique<TRegistry>();
  // An unchanged value shows that the refused write left the planted fixture intact.
  EXPECT_EQ(StoredValue(), tea);
}

}  // namespace
}  // namespace vd
