#include "platform/text/DateTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "platform/text/FormatDateTime.h"

namespace vd {
namespace {

// Day numbers of 1 January 0001 and 31 December 9999, the dates that exist here.
constexpr long long FirstDay = -693593;
constexpr long long LastDay = 2958465;
// Day number of 1 January 1970, where the civil-date arithmetic below counts from.
constexpr long long UnixEpochDay = 25569;
constexpr long long MSecsPerDayWhole = 86400000;

TClockFunction& InstalledClock() {
  static TClockFunction clock;
  return clock;
}

// Counts the reloads of the local zone: a local time worked out before one is out of date.
std::atomic<unsigned> ZoneGeneration{0};

long long FloorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = FloorDiv(y, 400);
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = FloorDiv(z, 146097);
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// A date-time as a whole day number and the millisecond of that day.
//
// The integral part is the date and the fraction's absolute value the time of day, also
// before 1899-12-30 (-1.25 is 29 December 1899 06:00). The time is rounded to the
// millisecond before anything is split, so 0.99999999999 is 00:00 of the next day and
// not 23:59:59.1000. Values that name no date between the years 1 and 9999 (NaN,
// infinities, huge numbers) read as 0, 30 December 1899 00:00: the callers format the
// clock and stored alarms and must get some date rather than a failure.
std::pair<long long, long long> Split(TDateTime value) {
  if (!std::isfinite(value) || value <= FirstDay - 1 || value >= LastDay + 1) return {0, 0};
  const double whole = std::trunc(value);
  long long day = static_cast<long long>(whole);
  long long msec = std::llround(std::fabs(value - whole) * MSecsPerDay);
  if (msec >= MSecsPerDayWhole) {
    ++day;
    msec -= MSecsPerDayWhole;
  }
  if (day < FirstDay || day > LastDay) return {0, 0};
  return {day, msec};
}

}  // namespace

void SetClock(TClockFunction clock) {
  InstalledClock() = std::move(clock);
}

TDateTime Now() {
  const TClockFunction& clock = InstalledClock();
  return clock ? clock() : SystemNow();
}

TDateTime SystemNow() {
  using namespace std::chrono;
  const long long msecs =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(msecs, 1000));
  const int msec = static_cast<int>(msecs - FloorDiv(msecs, 1000) * 1000);
  // The local date and time of day change once a second, but the time is read many times
  // in one (the alarm check reads it once per armed alarm), and the conversion to local time
  // costs more than all the rest: it is kept for the second it was made for.
  struct TLocalSecond {
    std::time_t Seconds = 0;
    unsigned Zone = 0;
    bool Valid = false;
    TDateTime Date = 0;
    int Hour = 0, Min = 0, Sec = 0;
  };
  thread_local TLocalSecond local;
  const unsigned zone = ZoneGeneration.load(std::memory_order_acquire);
  if (!local.Valid || local.Seconds != seconds || local.Zone != zone) {
    std::tm tm{};
    local.Valid = localtime_r(&seconds, &tm) != nullptr &&
                  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, local.Date);
    if (!local.Valid) return 0;
    local.Seconds = seconds;
    local.Zone = zone;
    local.Hour = tm.tm_hour;
    local.Min = tm.tm_min;
    // A leap second (tm_sec 60) counts as second 59: the day has no room for it.
    local.Sec = std::min(tm.tm_sec, 59);
  }
  return local.Date + EncodeTime(local.Hour, local.Min, local.Sec, msec);
}

void ReloadLocalZone() {
  // localtime_r never looks at the zone again once it has read it; tzset does, and reads
  // the zone file anew when it is another file or was changed.
  tzset();
  ZoneGeneration.fetch_add(1, std::memory_order_acq_rel);
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  result = static_cast<TDateTime>(DaysFromCivil(year, month, day) + UnixEpochDay);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  CivilFromDays(Split(value).first - UnixEpochDay, year, month, day);
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  const long long total = ((hour * 60LL + min) * 60 + sec) * 1000 + msec;
  return static_cast<TDateTime>(total) / MSecsPerDay;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  const long long total = Split(value).second;
  msec = static_cast<int>(total % 1000);
  sec = static_cast<int>(total / 1000 % 60);
  min = static_cast<int>(total / 60000 % 60);
  hour = static_cast<int>(total / 3600000);
}

double ContinuousDays(TDateTime value) {
  if (!(value < 0)) return value;  // the present, and values no calendar holds, as they are
  const double date = std::trunc(value);
  return date + (date - value);
}

TDateTime FromContinuousDays(double days) {
  if (!(days < 0)) return days;
  const double date = std::floor(days);
  const double time = days - date;
  // Day 0 itself, 30 December 1899, counts its time forwards like the days after it.
  if (!(date < 0)) return time;
  const TDateTime value = date - time;
  // A count a hair below a whole day can round to that day's end, which would read back as
  // the day before's start: it is the next day's start.
  return std::trunc(value) == date ? value : date + 1;
}

int DayOfWeek(TDateTime value) {
  // Day 0, 30 December 1899, was a Saturday.
  const long long day = Split(value).first;
  return static_cast<int>(day + 6 - FloorDiv(day + 6, 7) * 7) + 1;
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

std::string DateTimeToStr(TDateTime value) {
  return DateTimeToStr(value, UserFormatSettings());
}

}  // namespace vd
