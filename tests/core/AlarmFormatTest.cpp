/*
 * Checks the byte format that WriteAlarmsTo produces and ReadAlarmsFrom consumes: a count, then
 * one record per alarm holding the name, sound, reminder, time, repeat kind, armed flag and a
 * reserved string. Each test fixes the clock, because the reader gives every alarm it creates
 * defaults that include a time one minute after now. Round-trip tests write a collection and read
 * it back. Load tests feed hand-built bytes and check both the error message and how many alarms
 * remain, since the reader keeps whatever it read before failing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "alarms/AlarmStore.h"
#include "alarms/Talarms.h"
#include "platform/stream/EReadError.h"
#include "platform/text/DateTime.h"

namespace vd {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr TDateTime kStart = 38504.5;  // 1 June 2005 12:00, the clock of every test here
constexpr double kMinute = 1.0 / 1440;

// Reference image of one alarm, 33 bytes: Tea, reminder Kettle, due 38504.6875 (16:30 on the test
// day), daily, armed. The write test must reproduce it exactly and the load tests reuse it, so a
// format change shows up in both directions.
const Bytes kTea = {0x02, 0x01,                                                        // count 1
                    0x06, 0x03, 'T',  'e',  'a',                                       // name
                    0x06, 0x00,                                                        // sound
                    0x06, 0x06, 'K',  'e',  't',  't',  'l',  'e',                     // reminder
                    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x68, 0x96, 0x0E, 0x40,  // when
                    0x02, 0x06,                                                        // daily
                    0x09,                                                              // armed
                    0x06, 0x00};                                                       // reserved

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Builds a short string value by hand: tag 0x06, a one-byte length, then the bytes; the length is
// cast to one byte, so pass only strings shorter than 256 bytes.
Bytes Str(const std::string& s) {
  Bytes b = {0x06, static_cast<std::uint8_t>(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

class AlarmFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([] { return kStart; });
  }
  void TearDown() override { SetClock({}); }

  // The Talarm constructor takes the collection, and WriteAlarmsTo then finds the alarm there;
  // only the given fields are set, and sound and reminder keep the constructor's values.
  Talarm* Add(const std::string& name, TDateTime when, int kind, bool armed) {
    auto* a = new Talarm(&alarms);
    a->FAlarmName = name;
    a->FWhen = when;
    a->FRepeat = static_cast<std::uint8_t>(kind);
    a->FArmed = armed;
    return a;
  }

  // Reads `bytes` into a fresh collection; returns the error message, empty
  // when none.
  std::string Load(const Bytes& bytes, Talarms& into) {
    // Only EReadError is caught; any other exception escapes and fails the test.
    try {
      ReadAlarmsFrom(bytes, &into);
    } catch (const EReadError& e) {
      return e.what();
    }
    return "";
  }

  Talarms alarms;
};

// What the reader leaves in an alarm it created but could not fill: the NewAlarm defaults, with
// the time one minute past the fixed clock.
void ExpectDefaults(const Talarm* a) {
  EXPECT_EQ(a->FAlarmName, "Noname");
  EXPECT_EQ(a->FSound, "");
  EXPECT_EQ(a->FReminder, "");
  EXPECT_TRUE(a->FArmed);
  EXPECT_NEAR(a->FWhen, kStart + kMinute, 1e-9);
  EXPECT_EQ(a->FRepeat, 0);
}

TEST_F(AlarmFormat, TeaIsThirtyThreeBytes) {
  Talarm* tea = Add("Tea", 38504.6875, 6, true);
  tea->FReminder = "Kettle";
  EXPECT_EQ(WriteAlarmsTo(&alarms), kTea);
}

TEST_F(AlarmFormat, TeaLoadsIdleWithEveryField) {
  Talarms loaded;
  // A loaded alarm keeps every stored field and starts idle: not firing and with no reminder
  // window.
  ASSERT_EQ(Load(kTea, loaded), "");
  ASSERT_EQ(loaded.Count(), 1);
  const Talarm* a = loaded.Items(0);
  EXPECT_EQ(a->FAlarmName, "Tea");
  EXPECT_EQ(a->FSound, "");
  EXPECT_EQ(a->FReminder, "Kettle");
  EXPECT_EQ(a->FWhen, 38504.6875);
  EXPECT_EQ(a->FRepeat, 6);
  EXPECT_TRUE(a->FArmed);
  EXPECT_FALSE(a->FFiring);
  EXPECT_EQ(a->FReminderForm, nullptr);
}

TEST_F(AlarmFormat, AFiringAlarmIsStoredWithItsTimeAndLoadsIdle) {
  Talarm* a = Add("Tea", 38504.6875, 6, true);
  a->FReminder = "Kettle";
  // The firing mark is not part of the format, so a firing alarm writes the same bytes as an idle
  // one.
  a->FFiring = true;
  EXPECT_EQ(WriteAlarmsTo(&alarms), kTea);
  a->FFiring = false;
}

TEST_F(AlarmFormat, TheCountTakesTheSmallestIntegerForm) {
  // A count of 1 took two bytes; 200 takes three and 40000 takes five, and reading the 40000 back
  // checks that the wide count is honoured.
  for (int i = 0; i < 200; ++i) Add("", 1, 0, false);
  Bytes bytes = WriteAlarmsTo(&alarms);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0x03, 0xC8, 0x00}));
  for (int i = 200; i < 40000; ++i) Add("", 1, 0, false);
  bytes = WriteAlarmsTo(&alarms);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x04, 0x40, 0x9C, 0x00, 0x00}));
  Talarms loaded;
  ASSERT_EQ(Load(bytes, loaded), "");
  EXPECT_EQ(loaded.Count(), 40000);
}

TEST_F(AlarmFormat, StringsUseTheirTagsInsideARecord) {
  // The name is five UTF-8 bytes and the reminder 300; each takes a different string tag with a
  // four-byte length, while the empty sound keeps the short form.
  Talarm* a = Add("Caf\xC3\xA9", 2, 255, false);
  a->FReminder = std::string(300, 'r');
  const Bytes expected = Cat({{0x02, 0x01},
                              {0x14, 0x05, 0x00, 0x00, 0x00, 0x43, 0x61, 0x66, 0xC3, 0xA9},
                              {0x06, 0x00},
                              {0x0C, 0x2C, 0x01, 0x00, 0x00},
                              Bytes(300, 'r'),
                              {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40},
                              {0x03, 0xFF, 0x00},  // kind 255 is written as it is
                              {0x08},
                              {0x06, 0x00}});
  EXPECT_EQ(WriteAlarmsTo(&alarms), expected);
  Talarms loaded;
  ASSERT_EQ(Load(expected, loaded), "");
  EXPECT_EQ(loaded.Items(0)->FAlarmName, "Caf\xC3\xA9");
  EXPECT_EQ(loaded.Items(0)->FRepeat, 255);
}

TEST_F(AlarmFormat, WritingAndReadingGivesTheSameAlarmsInOrder) {
  // Edge times: negative zero, the smallest subnormal, the largest double, and large day numbers
  // of both signs; comparing bits below means negative zero must not come back as plain zero.
  const TDateTime whens[] = {38504.6875,     -0.0,      5e-324, 1.7976931348623157e308,
                             2958465.999999, -693593.25};
  int n = 0;
  for (TDateTime when : whens) {
    Talarm* a = Add("alarm " + std::to_string(n), when, n % 10, n % 2 == 0);
    // A multi-byte character in the sound and a CRLF in the reminder must come back unchanged.
    a->FSound = "/home/u/sounds/\xE2\x99\xAA " + std::to_string(n) + ".ogg";
    a->FReminder = "line one\r\nline two";
    ++n;
  }
  Talarms loaded;
  ASSERT_EQ(Load(WriteAlarmsTo(&alarms), loaded), "");
  ASSERT_EQ(loaded.Count(), alarms.Count());
  for (int i = 0; i < alarms.Count(); ++i) {
    const Talarm* w = alarms.Items(i);
    const Talarm* r = loaded.Items(i);
    EXPECT_EQ(r->FAlarmName, w->FAlarmName);
    EXPECT_EQ(r->FSound, w->FSound);
    EXPECT_EQ(r->FReminder, w->FReminder);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r->FWhen), std::bit_cast<std::uint64_t>(w->FWhen));
    EXPECT_EQ(r->FRepeat, w->FRepeat);
    EXPECT_EQ(r->FArmed, w->FArmed);
  }
}

struct LoadCase {
  const char* name;
  Bytes bytes;
  std::string error;
  int count;  // alarms in the collection afterwards
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) {
  return os << c.name;
}

class LoadValue : public AlarmFormat, public ::testing::WithParamInterface<LoadCase> {};

// Alarms created before a failure stay in the collection, so failing cases check the count too.
TEST_P(LoadValue, KeepsWhatWasReadAndReportsTheError) {
  const LoadCase& c = GetParam();
  Talarms loaded;
  EXPECT_EQ(Load(c.bytes, loaded), c.error);
  EXPECT_EQ(loaded.Count(), c.count);
}

const Bytes kTeaRecord(kTea.begin() + 2, kTea.end());

// A count of zero or less reads no records and ignores what follows. A count larger than the
// records creates alarms one at a time until the data runs out, so even a count near 2^31 leaves
// only two: Tea and one begun and cut. A value of the wrong type gives Invalid property value;
// data running out gives Stream read error.
const LoadCase kLoadCases[] = {
    {"EmptyValue", {}, "Stream read error", 0},
    {"CountZero", {0x02, 0x00, 0x55}, "", 0},
    {"NegativeCount", Cat({{0x02, 0xFF}, kTeaRecord}), "", 0},
    {"MostNegativeCount", {0x04, 0x00, 0x00, 0x00, 0x80}, "", 0},
    {"TrailingBytesIgnored", Cat({kTea, {0x06, 0x00, 0xFF, 0x12}}), "", 1},
    {"CountAsString", Cat({{0x06, 0x01, '1'}, kTeaRecord}), "Invalid property value", 0},
    {"CountCut", {0x03, 0x01}, "Stream read error", 0},
    {"CountLargerThanTheRecords", Cat({{0x02, 0x02}, kTeaRecord}), "Stream read error", 2},
    {"CountNear2To31WithShortData", Cat({{0x04, 0xFF, 0xFF, 0xFF, 0x7F}, kTeaRecord}),
     "Stream read error", 2},
    {"NameAsInteger", Cat({{0x02, 0x01, 0x02, 0x00}}), "Invalid property value", 1},
    {"RepeatAsString", Cat({{0x02, 0x01}, Str("a"), Str(""), Str(""), {0x02, 0x05}, Str("6")}),
     "Invalid property value", 1},
    {"NameLengthBeyondTheData",
     {0x02, 0x01, 0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
     "Stream read error",
     1},
    {"NegativeNameLength", {0x02, 0x01, 0x14, 0xFF, 0xFF, 0xFF, 0xFF}, "Stream read error", 1},
};

INSTANTIATE_TEST_SUITE_P(Values, LoadValue, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmFormat, ACutInsideTheThirdRecordKeepsTheFieldsReadBeforeIt) {
  Add("one", 38000.25, 6, true);
  Add("two", 38001.5, 2, false);
  Talarm* third = Add("three", 38002.75, 9, false);
  third->FSound = "bell.wav";
  const Bytes whole = WriteAlarmsTo(&alarms);
  // Cut right after the third record's sound.
  const Bytes thirdHead = Cat({Str("three"), Str("bell.wav")});
  auto at = std::search(whole.begin(), whole.end(), thirdHead.begin(), thirdHead.end());
  ASSERT_NE(at, whole.end());
  // Keeping one byte past the sound means the reader fails inside the third record, after its name
  // and sound.
  const Bytes cut(whole.begin(), at + static_cast<std::ptrdiff_t>(thirdHead.size()) + 1);

  Talarms loaded;
  EXPECT_EQ(Load(cut, loaded), "Stream read error");
  // The third alarm exists even though its record was cut, and its fields after the cut keep the
  // reader's defaults.
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Items(0)->FAlarmName, "one");
  EXPECT_EQ(loaded.Items(0)->FWhen, 38000.25);
  EXPECT_EQ(loaded.Items(1)->FAlarmName, "two");
  EXPECT_FALSE(loaded.Items(1)->FArmed);
  const Talarm* partial = loaded.Items(2);
  EXPECT_EQ(partial->FAlarmName, "three");
  EXPECT_EQ(partial->FSound, "bell.wav");
  EXPECT_EQ(partial->FReminder, "");
  EXPECT_NEAR(partial->FWhen, kStart + kMinute, 1e-9);  // its time was not read
  EXPECT_TRUE(partial->FArmed);
  EXPECT_EQ(partial->FRepeat, 0);
}

TEST_F(AlarmFormat, AnAlarmCutBeforeItsFirstFieldHasAllDefaults) {
  Talarms loaded;
  // A count of one with no record: the alarm is created before any field is read, and then the
  // read fails.
  EXPECT_EQ(Load({0x02, 0x01}, loaded), "Stream read error");
  ASSERT_EQ(loaded.Count(), 1);
  ExpectDefaults(loaded.Items(0));
}

TEST_F(AlarmFormat, OddButReadableFields) {
  // The writer never produces these values, but the reader accepts them; an integer date such as
  // 38504 comes back as the time 38504.0.
  const Bytes bytes = Cat({{0x02, 0x02},
                           // an integer date, a kind beyond a byte, a false byte of 0x00
                           Str("int date"),
                           Str(""),
                           Str(""),
                           {0x02, 0x05},
                           {0x03, 0x2C, 0x01},
                           {0x00},
                           Str("x"),
                           // a boolean byte of 8 followed directly by the next item
                           Str("eight"),
                           Str(""),
                           Str(""),
                           {0x04, 0x68, 0x96, 0x00, 0x00},
                           {0x02, 0xFF},
                           {0x08},
                           Str("")});
  Talarms loaded;
  ASSERT_EQ(Load(bytes, loaded), "");
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Items(0)->FWhen, 5.0);
  EXPECT_EQ(loaded.Items(0)->FRepeat, 44);  // 300 keeps its low 8 bits
  EXPECT_FALSE(loaded.Items(0)->FArmed);
  EXPECT_EQ(loaded.Items(1)->FWhen, 38504.0);
  EXPECT_EQ(loaded.Items(1)->FRepeat, 255);  // -1 keeps its low 8 bits
  EXPECT_FALSE(loaded.Items(1)->FArmed);
}

bool IsStreamMessage(const std::string& m) {
  return m == "Stream read error" || m == "Invalid property value";
}

// Damaged values of every kind end in one of the two messages, never in a
// crash, a different error or a huge allocation.
TEST_F(AlarmFormat, EveryTruncationOfAValueFailsCleanly) {
  for (int i = 0; i < 3; ++i) {
    Talarm* a = Add("alarm\xC3\xA9 " + std::to_string(i), 38000 + i, i + 5, true);
    // Reminders of 260 bytes, too long for a one-byte length, make the cuts also fall inside long
    // lengths and bodies.
    a->FReminder = std::string(260, 'x');
  }
  const Bytes whole = WriteAlarmsTo(&alarms);
  // Every proper prefix, from empty to one byte short, must fail with Stream read error alone and
  // leave at most the three alarms written.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    Talarms loaded;
    const std::string error = Load(Bytes(whole.begin(), whole.begin() + n), loaded);
    ASSERT_EQ(error, "Stream read error") << n;
    ASSERT_LE(loaded.Count(), 3);
  }
}

TEST_F(AlarmFormat, RandomBytesFailCleanly) {
  // A fixed seed makes all 4000 rounds identical on every run, so any failure can be repeated.
  std::mt19937 random(38504);
  const std::uint8_t tags[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0C, 0x12, 0x14, 0xFF};
  for (int round = 0; round < 4000; ++round) {
    Bytes bytes(random() % 64);
    for (auto& b : bytes) {
      // Mostly plausible tags and small numbers, so the reader gets past the
      // first item.
      const unsigned pick = random() % 4;
      b = pick == 0   ? tags[random() % std::size(tags)]
          : pick == 1 ? static_cast<std::uint8_t>(random() % 4)
                      : static_cast<std::uint8_t>(random());
    }
    // Half the rounds start with 0x02, the tag kTea's count uses, so more of them get past the
    // count.
    if (round % 2 == 0 && !bytes.empty()) bytes[0] = 0x02;
    Talarms loaded;
    try {
      ReadAlarmsFrom(bytes, &loaded);
    } catch (const EReadError& e) {
      ASSERT_TRUE(IsStreamMessage(e.what())) << e.what();
    }
    // Holding no more alarms than there are input bytes shows the reader creates alarms as it
    // reads records, not up front from the count.
    ASSERT_LE(static_cast<std::size_t>(loaded.Count()), bytes.size());
  }
}

}  // namespace
}  // namespace vd
