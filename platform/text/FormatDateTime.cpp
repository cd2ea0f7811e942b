#include "platform/text/FormatDateTime.h"

#include "platform/text/Utf8.h"

#include <cstddef>
#include <utility>

namespace vd {
namespace {

// The clock label and the list columns are sized for short texts; a runaway format
// (say "dddddd" pasted a hundred times) must not produce a window-wide caption.
constexpr std::size_t MaxCharacters = 256;

// Only ASCII letters are specifiers. Letters of other scripts are text, and they do not
// stand between an hour and its minutes: "hh時mm" shows minutes, as its writer means.
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsQuote(char c) {
  return c == '\'' || c == '"';
}
bool IsHourLetter(char c) {
  return c == 'h' || c == 'H';
}

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ToUpper(text[pos + i]) != ToUpper(prefix[i])) return false;
  }
  return true;
}

// Bytes of the character at `pos`: a well-formed UTF-8 sequence, or else one single byte,
// so that text that is not UTF-8 still passes through byte for byte.
std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  std::size_t bad = 0;
  const std::size_t length = Utf8SequenceAt(text, pos, bad);
  return length ? length : 1;
}

// The text being built. It takes whole characters only and stops taking them at the cap.
class Output {
 public:
  bool Full() const { return count_ >= MaxCharacters; }

  void Append(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size() && !Full(); ++count_) {
      const std::size_t length = CharacterLength(text, pos);
      text_.append(text.substr(pos, length));
      pos += length;
    }
  }

  void AppendNumber(int value, int minDigits) {
    char digits[16];
    int length = 0;
    unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
      digits[length++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0 && length < 10);
    while (length < minDigits && length < 10) digits[length++] = '0';
    char text[16];
    for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
    Append(std::string_view(text, static_cast<std::size_t>(length)));
  }

  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  std::size_t count_ = 0;
};

struct Fields {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, msec = 0;
  int dayOfWeek = 1;  // 1 = Sunday
};

// Reads one format from left to right. A format that the locale supplies ("c", "t"...) is
// read by a nested call with `inserted` set, in which those letters insert nothing, so a
// locale whose short date format says "c" cannot recurse.
class FormatReader {
 public:
  FormatReader(const Fields& fields, const TFormatSettings& settings, Output& out)
      : f_(fields), s_(settings), out_(out) {}

  void Read(std::string_view format, bool inserted) {
    bool twelveHour = false;  // switched on by an am/pm specifier read earlier
    char lastLetter = 0;      // upper case; quoted text and other characters leave it
    std::size_t pos = 0;
    while (pos < format.size() && !out_.Full()) {
      const char starter = format[pos];
      if (!IsAsciiLetter(starter)) {
        pos = ReadOther(format, pos);
        continue;
      }
      std::size_t count = 1;
      while (pos + count < format.size() && format[pos + count] == starter) ++count;
      char token = ToUpper(starter);
      if (token == 'M' && lastLetter == 'H') token = 'N';
      lastLetter = token;
      switch (token) {
        case 'C':
          if (!inserted) {
            Read(s_.ShortDateFormat, true);
            if (f_.hour != 0 || f_.minute != 0 || f_.second != 0) {
              out_.Append(" ");
              Read(s_.LongTimeFormat, true);
            }
          }
          break;
        case 'D':
          ReadDay(count, inserted);
          break;
        case 'M':
          ReadMonth(count);
          break;
        case 'Y':
        case 'E':  // no alternative calendar here: the era year is the year
          if (token == 'E' && count == 1) {
            out_.AppendNumber(f_.year, 1);
          } else if (count <= 2) {
            out_.AppendNumber(f_.year % 100, 2);
          } else {
            out_.AppendNumber(f_.year, 4);
          }
          break;
        case 'G':  // no era names without an alternative calendar
          break;
        case 'H': {
          int hour = f_.hour;
          if (twelveHour || AmPmFollows(format, pos + count))
            hour = hour % 12 == 0 ? 12 : hour % 12;
          out_.AppendNumber(hour, count == 1 ? 1 : 2);
          break;
        }
        case 'N':
          out_.AppendNumber(f_.minute, count == 1 ? 1 : 2);
          break;
        case 'S':
          out_.AppendNumber(f_.second, count == 1 ? 1 : 2);
          break;
        case 'Z':
          out_.AppendNumber(f_.msec, count < 3 ? static_cast<int>(count) : 3);
          break;
        case 'T':
          if (!inserted) Read(count == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, true);
          break;
        case 'A':
          count = ReadA(format, pos, twelveHour);
          break;
        default:
          out_.Append(format.substr(pos, 1));
          count = 1;
          break;
      }
      pos += count;
    }
  }

 private:
  // Quoted text, separators and every character that is no letter; returns the next position.
  std::size_t ReadOther(std::string_view format, std::size_t pos) {
    const char c = format[pos];
    if (IsQuote(c)) {
      const std::size_t close = format.find(c, pos + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      out_.Append(format.substr(pos + 1, end - pos - 1));
      return close == std::string_view::npos ? format.size() : close + 1;
    }
    if (c == '/') {
      out_.Append(s_.DateSeparator);
      return pos + 1;
    }
    if (c == ':') {
      out_.Append(s_.TimeSeparator);
      return pos + 1;
    }
    const std::size_t length = CharacterLength(format, pos);
    out_.Append(format.substr(pos, length));
    return pos + length;
  }

  void ReadDay(std::size_t count, bool inserted) {
    switch (count) {
      case 1:
      case 2:
        out_.AppendNumber(f_.day, static_cast<int>(count));
        break;
      case 3:
        out_.Append(s_.ShortDayNames[f_.dayOfWeek - 1]);
        break;
      case 4:
        out_.Append(s_.LongDayNames[f_.dayOfWeek - 1]);
        break;
      default:
        if (!inserted) Read(count == 5 ? s_.ShortDateFormat : s_.LongDateFormat, true);
        break;
    }
  }

  void ReadMonth(std::size_t count) {
    if (count <= 2) {
      out_.AppendNumber(f_.month, static_cast<int>(count));
    } else {
      out_.Append(count == 3 ? s_.ShortMonthNames[f_.month - 1] : s_.LongMonthNames[f_.month - 1]);
    }
  }

  // The "a" specifiers are matched by their text, not as runs; returns the characters used.
  std::size_t ReadA(std::string_view format, std::size_t pos, bool& twelveHour) {
    const bool afternoon = f_.hour >= 12;
    if (StartsWithNoCase(format, pos, "am/pm")) {
      // The format's own letters: "am/pm" gives "pm", "AM/PM" gives "PM", "Am/Pm" gives "Pm".
      out_.Append(format.substr(pos + (afternoon ? 3 : 0), 2));
      twelveHour = true;
      return 5;
    }
    if (StartsWithNoCase(format, pos, "a/p")) {
      out_.Append(format.substr(pos + (afternoon ? 2 : 0), 1));
      twelveHour = true;
      return 3;
    }
    if (StartsWithNoCase(format, pos, "ampm")) {
      out_.Append(afternoon ? s_.TimePMString : s_.TimeAMString);
      twelveHour = true;
      return 4;
    }
    if (StartsWithNoCase(format, pos, "aaaa")) {
      out_.Append(s_.LongDayNames[f_.dayOfWeek - 1]);
      return 4;
    }
    if (StartsWithNoCase(format, pos, "aaa")) {
      out_.Append(s_.ShortDayNames[f_.dayOfWeek - 1]);
      return 3;
    }
    out_.Append(format.substr(pos, 1));
    return 1;
  }

  // Whether an hour ends before `from` is 12-hour because of what follows: the first "a"
  // outside quoted text, if no further "h" (quoted or not) comes first, starts an am/pm.
  static bool AmPmFollows(std::string_view format, std::size_t from) {
    std::size_t pos = from;
    while (pos < format.size()) {
      const char c = format[pos];
      if (IsQuote(c)) {
        const std::size_t close = format.find(c, pos + 1);
        const std::size_t end = close == std::string_view::npos ? format.size() : close;
        for (std::size_t i = pos + 1; i < end; ++i) {
          if (IsHourLetter(format[i])) return false;
        }
        pos = close == std::string_view::npos ? format.size() : close + 1;
        continue;
      }
      if (IsHourLetter(c)) return false;
      if (c == 'a' || c == 'A') {
        return StartsWithNoCase(format, pos, "am/pm") || StartsWithNoCase(format, pos, "a/p") ||
               StartsWithNoCase(format, pos, "ampm");
      }
      ++pos;
    }
    return false;
  }

  const Fields& f_;
  const TFormatSettings& s_;
  Output& out_;
};

TFormatSettings& UserSettings() {
  static TFormatSettings settings = EnglishFormatSettings();
  return settings;
}

}  // namespace

TFormatSettings EnglishFormatSettings() {
  TFormatSettings s;
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  s.ShortDateFormat = "m/d/yyyy";
  s.LongDateFormat = "dddd, mmmm d, yyyy";
  s.ShortTimeFormat = "h:nn AMPM";
  s.LongTimeFormat = "h:nn:ss AMPM";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return s;
}

const TFormatSettings& UserFormatSettings() {
  return UserSettings();
}

void SetUserFormatSettings(const TFormatSettings& settings) {
  UserSettings() = settings;
}

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
  Fields f;
  DecodeDate(value, f.year, f.month, f.day);
  DecodeTime(value, f.hour, f.minute, f.second, f.msec);
  f.dayOfWeek = DayOfWeek(value);
  Output out;
  FormatReader(f, settings, out).Read(format.empty() ? std::string_view("c") : format, false);
  return out.Take();
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, UserFormatSettings());
}

}  // namespace vd
