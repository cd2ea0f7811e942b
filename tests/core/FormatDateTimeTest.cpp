/*
 * Checks FormatDateTime, which expands a format string of specifier letters into text for a
 * TDateTime, taking names, separators and locale formats from a TFormatSettings. Table cases pair
 * a format, a value and one of three setting sets (English, Dotted, Nested) with the exact
 * expected text, in groups for each specifier and its run lengths, quoting, whether m means
 * minutes or month, twelve-hour mode, locale formats that themselves contain inserting specifiers,
 * and odd values. Cap tests check that output stops at 256 characters without splitting a UTF-8
 * sequence, and a seeded fuzz loop checks that no input throws or exceeds that cap.
 */
#include "platform/text/FormatDateTime.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vd {
namespace {

// Builds a value from date and time fields; EncodeDate throws for fields that do not form a date.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// Tuesday 5 March 2024 in the afternoon, Friday 2 January 2009 in the morning (every field
// below ten), and a year that needs padding.
const TDateTime Afternoon = At(2024, 3, 5, 14, 7, 9, 45);
const TDateTime Morning = At(2009, 1, 2, 9, 5, 3, 7);
// Year 5 shows zero padding: yyyy gives 0005 and yy gives 05.
const TDateTime EarlyYear = At(5, 6, 7);

// Picks one of the settings returned by SettingsFor.
enum class Locale { English, Dotted, Nested };

// Separators, names and formats unlike English ones, multi-byte text included.
TFormatSettings DottedSettings() {
  TFormatSettings s = EnglishFormatSettings();
  s.DateSeparator = ".";
  s.TimeSeparator = "\xC2\xB7";  // U+00B7 middle dot
  s.ShortDateFormat = "dd/mm/yyyy";
  s.LongDateFormat = "dddd, d. mmmm yyyy";
  s.ShortTimeFormat = "hh:nn";
  s.LongTimeFormat = "hh:mm:ss";  // "mm" after the hour is read as minutes here too
  s.TimeAMString = "vorm.";
  s.TimePMString = "nachm.";
  // Index 2 yields March and Tuesday in the output, since the name arrays count from 0 while
  // months start at 1 and weekdays at 1 for Sunday.
  s.ShortMonthNames[2] = "M\xC3\xA4r";
  s.LongMonthNames[2] = "M\xC3\xA4rz";
  s.ShortDayNames[2] = "Di";
  s.LongDayNames[2] = "Dienstag";
  return s;
}

// A locale whose formats contain the inserting specifiers themselves.
TFormatSettings NestedSettings() {
  TFormatSettings s = EnglishFormatSettings();
  // With c and t inserting nothing inside a locale format, this short date gives /5//3 for 5
  // March.
  s.ShortDateFormat = "c/d/t/m";
  s.LongDateFormat = "dddddd ddddd dddd";
  s.ShortTimeFormat = "h:nn tt c";
  s.LongTimeFormat = "hh:nn:ss t ddddd";
  return s;
}

const TFormatSettings& SettingsFor(Locale locale) {
  // Function-local statics are built once on first use, and the case tables refer to them by enum
  // instead of holding copies.
  static const TFormatSettings english = EnglishFormatSettings();
  static const TFormatSettings dotted = DottedSettings();
  static const TFormatSettings nested = NestedSettings();
  switch (locale) {
    case Locale::Dotted:
      return dotted;
    case Locale::Nested:
      return nested;
    // Locale::English and any other value fall back to the English settings.
    default:
      return english;
  }
}

struct FormatCase {
  const char* name;
  const char* format;
  TDateTime value;
  const char* expected;
  Locale locale = Locale::English;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.format, c.value, SettingsFor(c.locale)), c.expected)
      << "format \"" << c.format << '"';
}

// Gives each parameterized case its own name as the test name suffix.
std::string CaseName(const ::testing::TestParamInfo<FormatCase>& info) {
  return info.param.name;
}

// The examples that the clock's settings window and help promise.
const FormatCase Examples[] = {
    {"Clock", "hh:mm:ss", At(2024, 3, 5, 9, 5, 3), "09:05:03"},
    {"ClockNoZeros", "h:m:s", At(2024, 3, 5, 9, 5, 3), "9:5:3"},
    {"MonthThenMinutes", "mm/dd hh:mm", At(2024, 3, 5, 14, 7), "03/05 14:07"},
    {"AmPmAfterMidnight", "hh:nn am/pm", At(2024, 3, 5, 0, 30), "12:30 am"},
    {"AmPmAfterNoon", "hh:nn am/pm", At(2024, 3, 5, 13, 5), "01:05 pm"},
    {"AmPmCapitals", "hh:nn AM/PM", At(2024, 3, 5, 0, 30), "12:30 AM"},
    {"WeekdayAndDate", "ddd, mm/dd/yy", At(2024, 3, 5, 18, 0), "Tue, 03/05/24"},
    {"QuotedLetter", "hh 'h' mm", At(2024, 3, 5, 14, 7), "14 h 07"},
    {"EmptyWithTime", "", At(2024, 3, 5, 14, 7, 9), "3/5/2024 2:07:09 PM"},
    {"EmptyAtMidnight", "", At(2024, 3, 5), "3/5/2024"},
    {"EmptyOtherLocale", "", At(2024, 3, 5, 14, 7, 9),
     "05.03.2024 14\xC2\xB7"
     "07\xC2\xB7"
     "09",
     Locale::Dotted},
    {"EmptyOtherLocaleMidnight", "", At(2024, 3, 5), "05.03.2024", Locale::Dotted},
};
INSTANTIATE_TEST_SUITE_P(Examples, FormatTable, ::testing::ValuesIn(Examples), CaseName);

// Runs longer than a specifier's longest form act as that form: ccc as c, ddddddd as dddddd, mmmmm
// as mmmm, yyyyy as yyyy, hhh as hh, zzzz as zzz. y alone already gives two digits and yyy four.
// Upper case reads like lower case, except that am/pm and a/p print with the letter case the
// format uses. A lone a or aa is copied, and aaaaa is a long day name followed by a plain a.
const FormatCase Specifiers[] = {
    {"c", "c", Afternoon, "3/5/2024 2:07:09 PM"},
    {"cRun", "ccc", Afternoon, "3/5/2024 2:07:09 PM"},
    {"cUpper", "C", Afternoon, "3/5/2024 2:07:09 PM"},
    {"cMidnightWithMilliseconds", "c", At(2024, 3, 5, 0, 0, 0, 45), "3/5/2024"},
    {"cOneSecondPastMidnight", "c", At(2024, 3, 5, 0, 0, 1), "3/5/2024 12:00:01 AM"},
    {"cOtherLocale", "c", Afternoon,
     "05.03.2024 14\xC2\xB7"
     "07\xC2\xB7"
     "09",
     Locale::Dotted},
    {"d", "d", Morning, "2"},
    {"dd", "dd", Morning, "02"},
    {"dUpper", "D", Morning, "2"},
    {"ddd", "ddd", Afternoon, "Tue"},
    {"dddd", "dddd", Afternoon, "Tuesday"},
    {"ddddd", "ddddd", Afternoon, "3/5/2024"},
    {"dddddd", "dddddd", Afternoon, "Tuesday, March 5, 2024"},
    {"ddddddd", "ddddddd", Afternoon, "Tuesday, March 5, 2024"},
    {"dddOtherLocale", "ddd dddd", Afternoon, "Di Dienstag", Locale::Dotted},
    {"dddddOtherLocale", "ddddd", Afternoon, "05.03.2024", Locale::Dotted},
    {"ddddddOtherLocale", "dddddd", Afternoon, "Dienstag, 5. M\xC3\xA4rz 2024", Locale::Dotted},
    {"m", "m", Morning, "1"},
    {"mm", "mm", Morning, "01"},
    {"mmm", "mmm", Afternoon, "Mar"},
    {"mmmm", "mmmm", Afternoon, "March"},
    {"mmmmm", "mmmmm", Afternoon, "March"},
    {"mmmOtherLocale", "mmm mmmm", Afternoon, "M\xC3\xA4r M\xC3\xA4rz", Locale::Dotted},
    {"y", "y", Morning, "09"},
    {"yy", "yy", Morning, "09"},
    {"yyy", "yyy", Morning, "2009"},
    {"yyyy", "yyyy", Morning, "2009"},
    {"yyyyy", "YYYYY", Morning, "2009"},
    {"yyyyPadded", "yyyy", EarlyYear, "0005"},
    {"yyPadded", "yy", EarlyYear, "05"},
    {"h", "h", Morning, "9"},
    {"hh", "hh", Morning, "09"},
    {"hhh", "hhh", Morning, "09"},
    {"hAfternoon", "h", Afternoon, "14"},
    {"hMidnight", "h", At(2024, 3, 5), "0"},
    {"n", "n", Morning, "5"},
    {"nn", "nn", Morning, "05"},
    {"nnn", "NNN", Morning, "05"},
    {"s", "s", Morning, "3"},
    {"ss", "ss", Morning, "03"},
    {"sss", "sss", Morning, "03"},
    {"z", "z", Morning, "7"},
    {"zz", "zz", Morning, "07"},
    {"zzz", "zzz", Morning, "007"},
    {"zzzz", "zzzz", Morning, "007"},
    {"zAfternoon", "z zz zzz", Afternoon, "45 45 045"},
    {"t", "t", Afternoon, "2:07 PM"},
    {"tt", "tt", Afternoon, "2:07:09 PM"},
    {"ttt", "TTT", Afternoon, "2:07:09 PM"},
    {"tOtherLocale", "t|tt", Afternoon,
     "14\xC2\xB7"
     "07|14\xC2\xB7"
     "07\xC2\xB7"
     "09",
     Locale::Dotted},
    {"amPmLower", "am/pm", Afternoon, "pm"},
    {"amPmMixedCaseKeepsTheFormatsLetters", "Am/Pm", Afternoon, "Pm"},
    {"amPmMixedCaseMorning", "aM/pM", Morning, "aM"},
    {"aP", "a/p", Afternoon, "p"},
    {"aPUpperMorning", "A/P", Morning, "A"},
    {"ampm", "ampm", Afternoon, "PM"},
    {"ampmMorning", "AMPM", Morning, "AM"},
    {"ampmOtherLocale", "ampm", Afternoon, "nachm.", Locale::Dotted},
    {"ampmNoonIsAfternoon", "ampm", At(2024, 3, 5, 12, 0), "PM"},
    {"aaa", "aaa", Afternoon, "Tue"},
    {"aaaa", "aaaa", Afternoon, "Tuesday"},
    {"aaaaUpper", "AAAA", Afternoon, "Tuesday"},
    {"aaaaaIsALongNameAndALetter", "aaaaa", Afternoon, "Tuesdaya"},
    {"aAloneIsCopied", "a", Afternoon, "a"},
    {"aaIsCopied", "aa", Afternoon, "aa"},
    {"aWithOtherLetters", "abc", Afternoon, "ab3/5/2024 2:07:09 PM"},
    {"e", "e", EarlyYear, "5"},
    {"ee", "ee", EarlyYear, "05"},
    {"eee", "eee", EarlyYear, "0005"},
    {"eAfternoon", "e ee eeee", Afternoon, "2024 24 2024"},
    {"gIsEmpty", "[g][gg]", Afternoon, "[][]"},
    {"dateSeparator", "/", Afternoon, "/"},
    {"timeSeparator", ":", Afternoon, ":"},
    {"separatorsOtherLocale", "dd/mm hh:nn", Afternoon,
     "05.03 14\xC2\xB7"
     "07",
     Locale::Dotted},
    {"otherLettersCopied", "x-b-q-w", Afternoon, "x-b-q-w"},
    {"otherCharactersCopied", "[hh]{nn} #1", Afternoon, "[14]{07} #1"},
    {"multiByteTextCopied", "hh\xE6\x99\x82nn\xE5\x88\x86", Afternoon,
     "14\xE6\x99\x82"
     "07\xE5\x88\x86"},
};
INSTANTIATE_TEST_SUITE_P(Specifiers, FormatTable, ::testing::ValuesIn(Specifiers), CaseName);

// Single and double quotes both enclose literal text and only the same kind closes them. A doubled
// quote is an empty quoted piece, and an unclosed quote makes the rest of the format literal.
const FormatCase Quotes[] = {
    {"single", "'hh:nn'", Afternoon, "hh:nn"},
    {"double", "\"mm/dd\"", Afternoon, "mm/dd"},
    {"otherQuoteInside", "\"it's\" 'say \"hi\"'", Afternoon, "it's say \"hi\""},
    {"doubledQuoteIsEmptyText", "'it''s'", Afternoon, "its"},
    {"empty", "''\"\"", Afternoon, ""},
    {"unclosedSingle", "hh 'unclosed nn", Afternoon, "14 unclosed nn"},
    {"unclosedDouble", "\"c", Afternoon, "c"},
    {"unclosedAtEnd", "hh'", Afternoon, "14"},
};
INSTANTIATE_TEST_SUITE_P(Quotes, FormatTable, ::testing::ValuesIn(Quotes), CaseName);

// "m" is minutes when the nearest letter before it, outside quoted text, is an "h".
const FormatCase MinuteOrMonth[] = {
    {"afterHour", "hh:mm", Afternoon, "14:07"},
    {"afterHourUpperCase", "HH:MM", Afternoon, "14:07"},
    {"beforeHour", "mm hh", Afternoon, "03 14"},
    {"quotedTextBetween", "hh 'x' mm", Afternoon, "14 x 07"},
    {"quotedHourIsNoHour", "dd 'h' mm", Afternoon, "05 h 03"},
    {"unquotedLetterBetween", "hh x mm", Afternoon, "14 x 03"},
    {"otherSpecifierBetween", "hh nn mm", Afternoon, "14 07 03"},
    {"secondRunIsMonth", "hh:mm:mm", Afternoon, "14:07:03"},
    {"singleMAfterHour", "h-m", Morning, "9-5"},
    {"threeMAfterHourAreTwoDigitMinutes", "hh:mmm", Afternoon, "14:07"},
    {"fourMAfterHourAreTwoDigitMinutes", "hhmmmm", Morning, "0905"},
    {"separatorBetween", "hh/mm", Afternoon, "14/07"},
    {"afterInsertedTime", "t mm", Afternoon, "2:07 PM 03"},
    {"insideInsertedFormat", "tt", Afternoon,
     "14\xC2\xB7"
     "07\xC2\xB7"
     "09",
     Locale::Dotted},
};
// A specifier between hh and mm, such as nn, makes the m a month again, and inside tt the Dotted
// long time hh:mm:ss still gives minutes.
INSTANTIATE_TEST_SUITE_P(MinuteOrMonth, FormatTable, ::testing::ValuesIn(MinuteOrMonth), CaseName);

// An hour prints in twelve-hour form when a designator follows it, as in h am/pm giving 2 pm, and
// hours after a designator stay so. Another h in between, even quoted, or a first a that is a day
// name or a plain letter keeps the hour at 24 (h h am/pm gives 14 2 pm). Midnight prints as 12 AM
// and noon as 12 PM.
const FormatCase TwelveHour[] = {
    {"amPmAfter", "h am/pm", Afternoon, "2 pm"},
    {"aPAfterMinutes", "h:nn a/p", Afternoon, "2:07 p"},
    {"ampmAfter", "h ampm", Morning, "9 AM"},
    {"ampmBefore", "ampm h", Afternoon, "PM 2"},
    {"staysOnForLaterHours", "am/pm h, h", Afternoon, "pm 2, 2"},
    {"midnightIsTwelve", "hh:nn ampm", At(2024, 3, 5, 0, 30), "12:30 AM"},
    {"noonIsTwelve", "hh:nn ampm", At(2024, 3, 5, 12, 0), "12:00 PM"},
    {"beforeNoon", "hh:nn ampm", At(2024, 3, 5, 11, 59), "11:59 AM"},
    {"quotedABetween", "h 'a' am/pm", Afternoon, "2 a pm"},
    {"otherLetterBetween", "h x a/p", Afternoon, "2 x p"},
    {"quotedHourFirst", "h 'h' am/pm", Afternoon, "14 h pm"},
    {"furtherHourFirst", "h h am/pm", Afternoon, "14 2 pm"},
    {"firstAIsDayName", "h aaa am/pm", Afternoon, "14 Tue pm"},
    {"firstAIsPlainLetter", "h a am/pm", Afternoon, "14 a pm"},
    {"quotedAmPmIsText", "h 'am/pm'", Afternoon, "14 am/pm"},
    {"quotesMatchTheirOwnKind", "h \"it's\" am/pm", Afternoon, "2 it's pm"},
    {"inInsertedFormat", "t", Morning, "9:05 AM"},
    {"noneWithoutDesignator", "hh:nn", Afternoon, "14:07"},
};
INSTANTIATE_TEST_SUITE_P(TwelveHour, FormatTable, ::testing::ValuesIn(TwelveHour), CaseName);

// Inside a format that the locale supplies, c, ddddd, dddddd, t and tt insert nothing.
const FormatCase Insertion[] = {
    {"shortDate", "ddddd", Afternoon, "/5//3", Locale::Nested},
    {"c", "c", Afternoon, "/5//3 14:07:09  ", Locale::Nested},
    {"longDate", "dddddd", Afternoon, "  Tuesday", Locale::Nested},
    {"shortTime", "t", Afternoon, "14:07  ", Locale::Nested},
    {"longTime", "tt", Afternoon, "14:07:09  ", Locale::Nested},
    {"empty", "", Afternoon, "/5//3 14:07:09  ", Locale::Nested},
    {"outerStillInserts", "[t] [ddddd]", Afternoon, "[14:07  ] [/5//3]", Locale::Nested},
};
// Worked case c: the short date c/d/t/m gives /5//3, then a space, then the long time hh:nn:ss t
// ddddd gives 14:07:09 followed by two spaces where t and ddddd insert nothing.
INSTANTIATE_TEST_SUITE_P(Insertion, FormatTable, ::testing::ValuesIn(Insertion), CaseName);

// Values out of range format as the base date at midnight, so c on NaN prints the date alone.
const FormatCase OddValues[] = {
    {"exactHalfHour", "hh:nn:ss.zzz", 38504.6875, "16:30:00.000"},
    {"roundsIntoNextDay", "yyyy mm dd hh:nn:ss.zzz", 45356.99999999999, "2024 03 06 00:00:00.000"},
    {"negativeDate", "yyyy mm dd hh:nn", -1.25, "1899 12 29 06:00"},
    {"notANumber", "c", std::numeric_limits<double>::quiet_NaN(), "12/30/1899"},
    {"infinity", "yyyy hh", std::numeric_limits<double>::infinity(), "1899 00"},
    {"huge", "yyyy", -1e300, "1899"},
};
INSTANTIATE_TEST_SUITE_P(OddValues, FormatTable, ::testing::ValuesIn(OddValues), CaseName);

// Characters as the cap counts them: a well-formed UTF-8 sequence, else a single byte.
std::size_t CountCharacters(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte sets the expected length: F0 to F4 four, E0 to EF three, C2 to DF two; any
    // other byte, including F5 to FF, counts alone.
    std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
    if (b > 0xF4) length = 1;
    // An incomplete sequence counts its lead byte as one character and each later byte on its own,
    // so "\xE2\x82 " counts three.
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
    i += length;
  }
  return count;
}

// Checks lead bytes and continuation bytes only, enough to catch a sequence cut off at the end by
// the cap.
bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80                 ? 1
                               : b >= 0xC2 && b <= 0xDF ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string Repeat(const std::string& piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

// The first `n` characters of a valid UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; count < n && i < text.size(); ++count) {
    // Steps past a lead byte and then past its continuation bytes.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

struct CapCase {
  const char* name;
  std::string format;
  std::string expected;
  Locale locale = Locale::English;
};

void PrintTo(const CapCase& c, std::ostream* os) {
  *os << c.name;
}

class CapTable : public ::testing::TestWithParam<CapCase> {};

// The result must match, stay valid UTF-8 when the format was valid, and hold exactly 256
// characters.
TEST_P(CapTable, KeepsTheFirst256CharactersWhole) {
  const CapCase& c = GetParam();
  const std::string result = FormatDateTime(c.format, Afternoon, SettingsFor(c.locale));
  EXPECT_EQ(result, c.expected);
  if (IsValidUtf8(c.format)) {
    EXPECT_TRUE(IsValidUtf8(result)) << "a character was split";
  }
  EXPECT_EQ(CountCharacters(result), 256u);
}

const std::string Euro = "\xE2\x82\xAC", Smile = "\xF0\x9F\x98\x80";
// With 255 x the first three-byte sequence is the 256th character and the second is dropped whole.
// The empty quotes '' separate each mmmm from the next so the runs do not merge. Each colon
// becomes the two-byte Dotted time separator, giving 400 characters cut to 256. Each invalid byte
// counts as one character.
const CapCase Caps[] = {
    {"plainText", "'" + Repeat("x", 300), Repeat("x", 256)},
    {"twoByteText", Repeat("\xC3\xA9", 300), Repeat("\xC3\xA9", 256)},
    {"threeByteAtTheEdge", Repeat("x", 255) + Euro + Euro, Repeat("x", 255) + Euro},
    {"fourByteAtTheEdge", "'" + Repeat("x", 254) + Smile + Smile + Smile,
     Repeat("x", 254) + Smile + Smile},
    {"insertedFormats", Repeat("dddddd|", 40),
     FirstCharacters(Repeat("Tuesday, March 5, 2024|", 40), 256)},
    {"multiByteNames", Repeat("mmmm''", 100), FirstCharacters(Repeat("M\xC3\xA4rz", 100), 256),
     Locale::Dotted},
    {"multiByteSeparators", Repeat("::", 200), Repeat("\xC2\xB7", 256), Locale::Dotted},
    {"invalidBytesCountOneEach", Repeat("\xFF", 300), Repeat("\xFF", 256)},
};
INSTANTIATE_TEST_SUITE_P(Cap, CapTable, ::testing::ValuesIn(Caps),
                         [](const auto& info) { return std::string(info.param.name); });

// Truncated and stray continuation bytes are copied through unchanged instead of being dropped or
// replaced.
TEST(FormatDateTime, InvalidUtf8IsCopiedByteForByte) {
  const std::string format = "hh\xE2\x82 \x80\xC3";
  EXPECT_EQ(FormatDateTime(format, Afternoon, SettingsFor(Locale::English)), "14\xE2\x82 \x80\xC3");
}

TEST(FormatDateTime, OddInputsNeverFailAndStayWithinTheCap) {
  std::vector<std::string> formats = {"",
                                      "'",
                                      "\"",
                                      "'\"",
                                      "a",
                                      "a/",
                                      "am/",
                                      "am/p",
                                      "amp",
                                      "h",
                                      "hA",
                                      "h'",
                                      "h\"a/p",
                                      std::string("hh\0nn", 5),
                                      Repeat("c", 1000),
                                      Repeat("h'", 500),
                                      Repeat("ampm", 300),
                                      Repeat("'", 1001),
                                      Repeat("dddddd", 500),
                                      Repeat("\x80", 10),
                                      "\xF4\x90\x80\x80",
                                      "\xED\xA0\x80",
                                      "\xE0\x80\x80",
                                      "\xC0\xAF"};
  // Seeded garbage: format letters, quotes, separators and stray bytes.
  const std::string alphabet = "cdmyhnstzaepgCDMYHNSTZAEPG/:'\" x\xC3\xA9\xE2\x82\xAC\xFF\x80";
  // A fixed seed makes every run test the same formats.
  std::mt19937 random(20240305);
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 399 bytes, so many formats exceed the 256-character cap.
    std::string format(random() % 400, ' ');
    for (char& c : format) c = alphabet[random() % alphabet.size()];
    formats.push_back(format);
  }
  // Default-constructed settings, so every name and nested format is empty.
  TFormatSettings empty;  // no names, no formats at all
  // A short date of 800 d letters and an AM string of 400 three-byte sequences push inserted text
  // past the cap on their own.
  TFormatSettings huge = EnglishFormatSettings();
  huge.ShortDateFormat = Repeat("dddd", 200);
  huge.TimeAMString = Repeat("\xE2\x82\xAC", 400);
  const TFormatSettings* settings[] = {&SettingsFor(Locale::English), &empty, &huge,
                                       &SettingsFor(Locale::Nested)};
  const double values[] = {Afternoon, 0, -1.5, std::numeric_limits<double>::quiet_NaN(), 1e18};
  for (const std::string& format : formats) {
    for (const TFormatSettings* s : settings) {
      for (double value : values) {
        std::string result;
        ASSERT_NO_THROW(result = FormatDateTime(format, value, *s));
        ASSERT_LE(CountCharacters(result), 256u) << format;
        // At most four bytes per character, so 256 characters fit in 1024 bytes.
        ASSERT_LE(result.size(), 4u * 256u) << format;
      }
    }
  }
}

// Without SetUserFormatSettings the English names apply; the saved settings are restored
// afterwards for later tests.
TEST(FormatDateTime, UserSettingsDefaultToEnglishAndCanBeReplaced) {
  const TFormatSettings saved = UserFormatSettings();
  EXPECT_EQ(FormatDateTime("dddd mmmm ampm", Afternoon), "Tuesday March PM");
  SetUserFormatSettings(SettingsFor(Locale::Dotted));
  EXPECT_EQ(FormatDateTime("dddd mmmm ampm", Afternoon), "Dienstag M\xC3\xA4rz nachm.");
  SetUserFormatSettings(saved);
}

}  // namespace
}  // namespace vd
