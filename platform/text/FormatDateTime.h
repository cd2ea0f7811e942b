#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/text/DateTime.h"

namespace vd {

/// The locale's names, separators and formats that the format language inserts.
struct TFormatSettings {
  std::string DateSeparator, TimeSeparator;     // "/" and ":" in an English locale
  std::string ShortDateFormat, LongDateFormat;  // in this format language, e.g. "m/d/yyyy"
  std::string ShortTimeFormat, LongTimeFormat;  // e.g. "h:nn AMPM", "h:nn:ss AMPM"
  std::string TimeAMString, TimePMString;       // the locale's designators
  std::array<std::string, 12> ShortMonthNames, LongMonthNames;
  std::array<std::string, 7> ShortDayNames, LongDayNames;  // Sunday first
};

/// US English settings: the fallback before the user's locale has been read.
TFormatSettings EnglishFormatSettings();

/// The user's settings, read from the locale at start-up by the gui part.
const TFormatSettings& UserFormatSettings();
void SetUserFormatSettings(const TFormatSettings& settings);

/// Formats `value` by the format language; never fails, never longer than 256 characters.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings);
/// The same with the user's settings.
std::string FormatDateTime(std::string_view format, TDateTime value);

}  // namespace vd
