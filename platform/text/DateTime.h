#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace vd {

struct TFormatSettings;

/// Days since 30 December 1899 00:00, local time; the fraction is the time of day.
using TDateTime = double;

inline constexpr double HoursPerDay = 24.0;
inline constexpr double MinsPerDay = 1440.0;
inline constexpr double SecsPerDay = 86400.0;
inline constexpr double MSecsPerDay = 86400000.0;

/// Thrown by EncodeDate/EncodeTime for a date or time that does not exist.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Where Now() reads the local date and time; tests replace it with a fixed clock.
using TClockFunction = std::function<TDateTime()>;

/// Replaces the clock that Now() reads; an empty function restores the system clock.
void SetClock(TClockFunction clock);
/// The current local date and time with milliseconds, from the installed clock.
TDateTime Now();
/// The operating system's local time with milliseconds, whatever clock is installed.
TDateTime SystemNow();
/// Reads the local time zone afresh (the system's zone file, or TZ when it is set): the
/// C library reads it once, at the first local time. SystemNow() follows it at once.
void ReloadLocalZone();

bool IsLeapYear(int year);
/// Days of the month (1..12) in the given Gregorian year.
int DaysInMonth(int year, int month);
/// The date at 00:00; throws EConvertError for a date that does not exist (year 1..9999).
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
/// The time of day as a fraction; throws EConvertError outside 0..23:59:59.999.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
/// The date-time on a count of days that runs forward all the way: before 30 December 1899 a
/// date-time is the date minus the time of day (-1.25 is 29 December 1899 06:00, which
/// counts as -0.75 here). Later date-times are their own count.
double ContinuousDays(TDateTime value);
/// The date-time of a ContinuousDays count.
TDateTime FromContinuousDays(double days);
/// 1 for Sunday up to 7 for Saturday.
int DayOfWeek(TDateTime value);
/// The short date, then a blank and the long time unless the time is exactly midnight.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value);

}  // namespace vd
