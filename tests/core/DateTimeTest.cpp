/*
 * Checks the calendar and clock functions of the date-time layer, where a value counts whole days
 * from the base date 30 December 1899 (serial 0) and keeps the time of day as the fraction. Table
 * cases pin known dates, weekdays and decoded times, including values that round into the next day
 * and out-of-range values that decode as the base date, and a loop walks every serial from year 1
 * to 9999 to prove that encoding and decoding invert each other. The clock tests install a
 * replacement clock with SetClock and clear it in TearDown, so Now reads the system clock again
 * after each of them. The last tests check DateTimeToStr against fixed and user-set format
 * settings.
 */
#include "platform/text/DateTime.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "TempConfigHome.h"
#include "platform/text/FormatDateTime.h"

namespace vd {
namespace {

// Day numbers and weekdays below come from an independent calendar, not from this code.
struct DateCase {
  int year, month, day;
  // Whole days from the base date, negative before it.
  double serial;
  int dayOfWeek;  // 1 = Sunday
};

class DateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTable, EncodesDecodesAndNamesTheWeekday) {
  const DateCase& c = GetParam();
  EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
  int y = 0, m = 0, d = 0;
  DecodeDate(c.serial, y, m, d);
  EXPECT_EQ(y, c.year);
  EXPECT_EQ(m, c.month);
  EXPECT_EQ(d, c.day);
  EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
  // The time of day does not move the date, also before the base date.
  const double noon = c.serial < 0 ? c.serial - 0.5 : c.serial + 0.5;
  DecodeDate(noon, y, m, d);
  EXPECT_EQ(d, c.day);
  EXPECT_EQ(DayOfWeek(noon), c.dayOfWeek);
}

// Covers both ends of the range (1 January of year 1 is -693593, 31 December 9999 is 2958465),
// both sides of the base date and leap-day edges: 1900 has no 29 February, so 28 February is 60
// and 1 March is 61, while 2000 and 2004 do have one.
const DateCase Dates[] = {
    {1899, 12, 30, 0, 7},    {1899, 12, 29, -1, 6},  {1899, 12, 1, -29, 6},
    {1800, 1, 1, -36522, 4}, {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
    {1900, 1, 1, 2, 2},      {1900, 2, 28, 60, 4},   {1900, 3, 1, 61, 5},
    {2000, 2, 29, 36585, 3}, {2000, 3, 1, 36586, 4}, {2004, 2, 29, 38046, 1},
    {2005, 2, 28, 38411, 2}, {2005, 3, 1, 38412, 3}, {2004, 12, 31, 38352, 6},
    {2005, 1, 1, 38353, 7},  {2024, 3, 5, 45356, 3}, {5, 6, 7, -691975, 3},
};
INSTANTIATE_TEST_SUITE_P(Calendar, DateTable, ::testing::ValuesIn(Dates));

// Walks all 3652059 serials; besides the round trip, each decoded date must be the day after the
// previous one, the 1st after a month's last day, or 1 January after 31 December.
TEST(DateTime, EveryDayOfTheRangeRoundTripsAndFollowsTheDayBefore) {
  // Starts at a notional day 0 of January of year 1, so the first serial, -693593, passes as the
  // next day.
  int prevYear = 1, prevMonth = 1, prevDay = 0;
  for (int serial = -693593; serial <= 2958465; ++serial) {
    int y = 0, m = 0, d = 0;
    DecodeDate(serial, y, m, d);
    // ASSERT stops at the first bad day instead of reporting millions of follow-on failures.
    ASSERT_EQ(EncodeDate(y, m, d), serial) << y << '-' << m << '-' << d;
    const bool nextDay = y == prevYear && m == prevMonth && d == prevDay + 1;
    const bool nextMonth = y == prevYear && m == prevMonth + 1 && d == 1 &&
                           prevDay == DaysInMonth(prevYear, prevMonth);
    const bool nextYear = y == prevYear + 1 && m == 1 && d == 1 && prevMonth == 12 && prevDay == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << y << '-' << m << '-' << d;
    prevYear = y, prevMonth = m, prevDay = d;
  }
}

// Century years are leap years only when divisible by 400, so 1900 and 2100 have 28 days in
// February while 2000 and 2400 have 29; years 1 and 4 check the low end of the range.
TEST(DateTime, LeapYearsAndMonthLengths) {
  struct Row {
    int year;
    bool leap;
    int february;
  };
  for (const Row& r :
       {Row{1900, false, 28}, Row{2000, true, 29}, Row{2004, true, 29}, Row{2005, false, 28},
        Row{2100, false, 28}, Row{2400, true, 29}, Row{4, true, 29}, Row{1, false, 28}}) {
    EXPECT_EQ(IsLeapYear(r.year), r.leap) << r.year;
    EXPECT_EQ(DaysInMonth(r.year, 2), r.february) << r.year;
  }
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(DaysInMonth(2005, month), lengths[month - 1]);
}

// Each impossible date must both throw EConvertError from EncodeDate and make TryEncodeDate return
// false; years 0, -1 and 10000 fall outside the 1 to 9999 range.
TEST(DateTime, DatesThatDoNotExistRaise) {
  struct Row {
    int year, month, day;
  };
  for (const Row& r :
       {Row{2005, 2, 29}, Row{1900, 2, 29}, Row{2024, 4, 31}, Row{2024, 1, 0}, Row{2024, 1, 32},
        Row{2024, 0, 1}, Row{2024, 13, 1}, Row{0, 12, 31}, Row{10000, 1, 1}, Row{-1, 1, 1}}) {
    EXPECT_THROW(EncodeDate(r.year, r.month, r.day), EConvertError)
        << r.year << '-' << r.month << '-' << r.day;
    // Preset so that any write by the failing TryEncodeDate shows up.
    TDateTime untouched = 123.0;
    EXPECT_FALSE(TryEncodeDate(r.year, r.month, r.day, untouched));
    EXPECT_EQ(untouched, 123.0);
  }
  TDateTime result = 0;
  EXPECT_TRUE(TryEncodeDate(2004, 2, 29, result));
  EXPECT_EQ(result, 38046);
}

// Each field one past its range or below zero must throw; 12:00 encodes as exactly half a day.
TEST(DateTime, TimesThatDoNotExistRaise) {
  struct Row {
    int hour, min, sec, msec;
  };
  for (const Row& r : {Row{24, 0, 0, 0}, Row{-1, 0, 0, 0}, Row{0, 60, 0, 0}, Row{0, -1, 0, 0},
                       Row{0, 0, 60, 0}, Row{0, 0, 0, 1000}, Row{0, 0, 0, -1}}) {
    EXPECT_THROW(EncodeTime(r.hour, r.min, r.sec, r.msec), EConvertError);
  }
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
}

struct TimeCase {
  const char* name;
  double value;
  int year, month, day, hour, min, sec, msec;
};

// Found by gtest through argument lookup, so failures show the case name instead of the raw struct
// bytes.
void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTable : public ::testing::TestWithParam<TimeCase> {};

TEST_P(DecodeTable, SplitsIntoDateAndTime) {
  const TimeCase& c = GetParam();
  // The time outputs start at -1 so that a DecodeTime that leaves them unset cannot pass the zero
  // expectations.
  int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1, ms = -1;
  DecodeDate(c.value, y, mo, d);
  DecodeTime(c.value, h, mi, s, ms);
  EXPECT_EQ(y, c.year);
  EXPECT_EQ(mo, c.month);
  EXPECT_EQ(d, c.day);
  EXPECT_EQ(h, c.hour);
  EXPECT_EQ(mi, c.min);
  EXPECT_EQ(s, c.sec);
  EXPECT_EQ(ms, c.msec);
}

// 0.6875 days is 16.5 hours, so the first case is 16:30 exactly. Values within half a millisecond
// of midnight round into the next day, while 45356.9999999 lies 1e-7 days, about 8.64 ms, before
// midnight and decodes as 23:59:59.991. -0.5 has day part 0, so it is noon of the base date like
// 0.5.
const TimeCase Times[] = {
    {"ExactQuarterDay", 38504.6875, 2005, 6, 1, 16, 30, 0, 0},
    {"Noon", 0.5, 1899, 12, 30, 12, 0, 0, 0},
    {"LastMillisecond", 45356 + 86399999 / MSecsPerDay, 2024, 3, 5, 23, 59, 59, 999},
    {"RoundsIntoNextDay", 45356.99999999999, 2024, 3, 6, 0, 0, 0, 0},
    {"RoundsIntoNextYear", 38352.999999999, 2005, 1, 1, 0, 0, 0, 0},
    {"JustBelowAMillisecondStaysInTheDay", 45356.9999999, 2024, 3, 5, 23, 59, 59, 991},
    {"NegativeMorning", -1.25, 1899, 12, 29, 6, 0, 0, 0},
    {"NegativeHalfIsNoonOfTheBaseDate", -0.5, 1899, 12, 30, 12, 0, 0, 0},
    {"NegativeRoundsIntoNextDay", -1.99999999999, 1899, 12, 30, 0, 0, 0, 0},
    {"FirstDayNoon", -693593.5, 1, 1, 1, 12, 0, 0, 0},
    {"LastDayLastMillisecond", 2958465 + 86399999 / MSecsPerDay, 9999, 12, 31, 23, 59, 59, 999},
    // Rounding beyond 31 December 9999 leaves the range, which reads as the base date.
    {"RoundsPastTheLastDay", 2958465.9999999999, 1899, 12, 30, 0, 0, 0, 0},
    {"BeforeTheFirstDay", -693594.0, 1899, 12, 30, 0, 0, 0, 0},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), 1899, 12, 30, 0, 0, 0, 0},
    {"Infinity", std::numeric_limits<double>::infinity(), 1899, 12, 30, 0, 0, 0, 0},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), 1899, 12, 30, 0, 0, 0, 0},
    {"Huge", 1e300, 1899, 12, 30, 0, 0, 0, 0},
    {"HugeNegative", -1e300, 1899, 12, 30, 0, 0, 0, 0},
};
// Uses each case's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Values, DecodeTable, ::testing::ValuesIn(Times),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, TimesRoundTripEvenOnTheLastDay) {
  // The further from the base date, the fewer bits are left for the time of day.
  for (double date : {0.0, 45356.0, 2958465.0}) {
    // Stepping by 997 ms samples about 86,660 times of day with varying hour, minute, second and
    // millisecond fields.
    for (int total = 0; total < 86400000; total += 997) {
      const int h = total / 3600000, mi = total / 60000 % 60, s = total / 1000 % 60,
                ms = total % 1000;
      int h2 = -1, mi2 = -1, s2 = -1, ms2 = -1, y = 0, mo = 0, d = 0;
      const TDateTime value = date + EncodeTime(h, mi, s, ms);
      DecodeTime(value, h2, mi2, s2, ms2);
      DecodeDate(value, y, mo, d);
      // The date part must not drift into the next day even on 31 December 9999, where the
      // fraction has the fewest bits.
      ASSERT_EQ(EncodeDate(y, mo, d), date);
      // Recombines the decoded fields into milliseconds since midnight for comparison with the
      // encoded total.
      ASSERT_EQ((((h2 * 60 + mi2) * 60 + s2) * 1000 + ms2), total) << date;
    }
  }
}

// The base date is a Saturday (7), and 45356.99999999999 rounds to 6 March, a Wednesday (4).
TEST(DateTime, DayOfWeekOfOutOfRangeValuesIsThatOfTheBaseDate) {
  EXPECT_EQ(DayOfWeek(std::numeric_limits<double>::quiet_NaN()), 7);
  EXPECT_EQ(DayOfWeek(-1e300), 7);
  EXPECT_EQ(DayOfWeek(45356.99999999999), 4);  // rolled into Wednesday
}

class ClockTest : public ::testing::Test {
 protected:
  // Clears any installed clock so later tests read the system clock.
  void TearDown() override { SetClock({}); }
};

TEST_F(ClockTest, NowReadsTheInstalledClock) {
  double fixed = 45356.5884375;
  // The lambda captures fixed by reference, so the second Now only sees the new value if the clock
  // is called on every read.
  SetClock([&] { return fixed; });
  EXPECT_EQ(Now(), 45356.5884375);
  // 1/1440 of a day is one minute.
  fixed += 1.0 / 1440;
  EXPECT_EQ(Now(), fixed);
}

TEST_F(ClockTest, EmptyClockRestoresTheSystemClock) {
  SetClock([] { return 1.0; });
  SetClock({});
  const TDateTime before = SystemNow();
  const TDateTime now = Now();
  const TDateTime after = SystemNow();
  // Now lying between two system readings shows it no longer returns the replaced clock's 1.0.
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST_F(ClockTest, SystemNowIsTheLocalWallClock) {
  SetClock([] { return 1.0; });  // must not matter to SystemNow
  // Retry until one second boundary is not crossed between the readings. The fine wall clock,
  // as SystemNow reads it: time() reads a coarse one that may still be in the second before.
  const auto second = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::time_t>(now.tv_sec);
  };
  // A reading that straddles a second boundary is retried, up to five times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t first = second();
    const TDateTime value = SystemNow();
    // If the second changed, the value may belong to either second and cannot be compared field by
    // field.
    if (second() != first) continue;
    std::tm local{};
    ASSERT_NE(localtime_r(&first, &local), nullptr);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    EXPECT_EQ(y, local.tm_year + 1900);
    EXPECT_EQ(mo, local.tm_mon + 1);
    EXPECT_EQ(d, local.tm_mday);
    EXPECT_EQ(h, local.tm_hour);
    EXPECT_EQ(mi, local.tm_min);
    // tm_sec may be 60 during a leap second, while a decoded second never exceeds 59 here.
    EXPECT_EQ(s, std::min(local.tm_sec, 59));
    return;
  }
  FAIL() << "the second changed at every reading";
}

// The zone is read again while the program runs (a new zone file, another TZ): the local
// time changes with it at once, not at the next second.
TEST_F(ClockTest, SystemNowFollowsAReloadedZoneAtOnce) {
  // In POSIX TZ syntax WST2 is UTC-2 and EST-5:45 is UTC+5:45, so the two local readings differ by
  // 7 h 45 min, 27900 s, within one second.
  TDateTime west = 0, east = 0;
  {
    test::ScopedEnv tz("TZ", "WST2");  // two hours behind UTC
    ReloadLocalZone();
    west = SystemNow();
    test::ScopedEnv other("TZ", "EST-5:45");  // five hours and three quarters ahead
    ReloadLocalZone();
    east = SystemNow();
  }
  // Reads the zone again after the block so later tests see the zone of the TZ in effect then.
  ReloadLocalZone();
  // Both readings fall within a few microseconds of each other.
  EXPECT_NEAR((east - west) * SecsPerDay, (7 * 60 + 45) * 60, 1.0);
}

// The time part is dropped when the value falls on midnight to the second, so 500 ms past midnight
// prints the date alone.
TEST(DateTimeToStr, ShortDateAndLongTimeUnlessMidnight) {
  const TFormatSettings english = EnglishFormatSettings();
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(DateTimeToStr(day, english), "3/5/2024");
  EXPECT_EQ(DateTimeToStr(day + EncodeTime(14, 7, 9, 0), english), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(day + EncodeTime(0, 0, 1, 0), english), "3/5/2024 12:00:01 AM");
  // Milliseconds alone do not count as a time of day.
  EXPECT_EQ(DateTimeToStr(day + EncodeTime(0, 0, 0, 500), english), "3/5/2024");
  EXPECT_EQ(DateTimeToStr(-1.25, english), "12/29/1899 6:00:00 AM");
}

TEST(DateTimeToStr, UsesTheUserSettings) {
  // Saved and restored so later tests see the default English settings again.
  const TFormatSettings saved = UserFormatSettings();
  TFormatSettings german = EnglishFormatSettings();
  german.DateSeparator = ".";
  german.ShortDateFormat = "dd/mm/yyyy";
  german.LongTimeFormat = "hh:nn:ss";
  SetUserFormatSettings(german);
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(9, 5, 3, 0)), "05.03.2024 09:05:03");
  SetUserFormatSettings(saved);
  // After the restore the default short date format applies again.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "3/5/2024");
}

}  // namespace
}  // namespace vd
