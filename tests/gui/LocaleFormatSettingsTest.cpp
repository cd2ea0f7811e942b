#include "platform/text/LocaleFormatSettings.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>

namespace vd {
namespace {

TDateTime ToDateTime(const QDateTime& dt) {
  return EncodeDate(dt.date().year(), dt.date().month(), dt.date().day()) +
         EncodeTime(dt.time().hour(), dt.time().minute(), dt.time().second(), dt.time().msec());
}

// QLocale's long time with the zone name ("UTC" here) and what only set it apart taken
// out: the format language has no time zone.
QString WithoutZone(QString text) {
  text.replace(QStringLiteral("UTC"), QString());
  text.replace(QStringLiteral("()"), QString());
  text.replace(QStringLiteral("[]"), QString());
  while (!text.isEmpty() && (text.back().isSpace() || text.back() == u',')) text.chop(1);
  while (!text.isEmpty() && (text.front().isSpace() || text.front() == u',')) text.remove(0, 1);
  return text;
}

// Afternoon, morning, just after midnight, noon and just before midnight, with every field
// both below and above ten somewhere.
const QDateTime Moments[] = {
    QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC),
    QDateTime(QDate(2009, 1, 2), QTime(9, 5, 3), Qt::UTC),
    QDateTime(QDate(2005, 12, 31), QTime(0, 30, 0), Qt::UTC),
    QDateTime(QDate(2000, 2, 29), QTime(12, 0, 59), Qt::UTC),
    QDateTime(QDate(1999, 10, 17), QTime(23, 59, 1), Qt::UTC),
};

// Compares the four translated formats with QLocale's own text; returns the first mismatch.
std::string FirstDifference(const QLocale& locale) {
  const TFormatSettings s = LocaleFormatSettings(locale);
  for (const QDateTime& dt : Moments) {
    const TDateTime value = ToDateTime(dt);
    const struct {
      const std::string& format;
      QString expected;
    } rows[] = {
        {s.ShortDateFormat, locale.toString(dt.date(), QLocale::ShortFormat)},
        {s.LongDateFormat, locale.toString(dt.date(), QLocale::LongFormat)},
        {s.ShortTimeFormat, locale.toString(dt, locale.timeFormat(QLocale::ShortFormat))},
        {s.LongTimeFormat,
         WithoutZone(locale.toString(dt, locale.timeFormat(QLocale::LongFormat)))},
    };
    for (const auto& row : rows) {
      const std::string ours = FormatDateTime(row.format, value, s);
      if (QString::fromStdString(ours) != row.expected) {
        return locale.name().toStdString() + " at " + dt.toString(Qt::ISODate).toStdString() +
               ": format \"" + row.format + "\" gives \"" + ours + "\", QLocale \"" +
               row.expected.toStdString() + "\"";
      }
    }
  }
  return {};
}

class SameTextAsQLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(SameTextAsQLocale, InEveryFormat) {
  EXPECT_EQ(FirstDifference(QLocale(GetParam())), "");
}

// 12-hour English and 24-hour English, German; then a designator before the hour (ko),
// letters in the text (fr_CA), a two-character separator (hu), a dot between hours and
// minutes (fi), the zone first (zh), quoted text after the fields (bg).
INSTANTIATE_TEST_SUITE_P(Locales, SameTextAsQLocale,
                         ::testing::Values("en_US", "en_GB", "de_DE", "ko_KR", "fr_CA", "hu_HU",
                                           "fi_FI", "zh_CN", "bg_BG"));

TEST(LocaleFormatSettings, EveryLocaleWithWesternDigitsGivesQLocalesText) {
  int checked = 0;
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    // The format language writes the digits 0 to 9 only.
    if (locale.zeroDigit() != u'0') continue;
    EXPECT_EQ(FirstDifference(locale), "");
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

struct Expected {
  const char* locale;
  const char* dateSeparator;
  const char* timeSeparator;
  const char* shortDate;
  const char* longDate;
  const char* shortTime;
  const char* longTime;
  const char* am;
  const char* pm;
};

void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.locale;
}

class Translation : public ::testing::TestWithParam<Expected> {};

TEST_P(Translation, WritesTheFormatsAsTheFormatLanguageDoes) {
  const Expected& e = GetParam();
  const TFormatSettings s = LocaleFormatSettings(QLocale(e.locale));
  EXPECT_EQ(s.DateSeparator, e.dateSeparator);
  EXPECT_EQ(s.TimeSeparator, e.timeSeparator);
  EXPECT_EQ(s.ShortDateFormat, e.shortDate);
  EXPECT_EQ(s.LongDateFormat, e.longDate);
  EXPECT_EQ(s.ShortTimeFormat, e.shortTime);
  EXPECT_EQ(s.LongTimeFormat, e.longTime);
  EXPECT_EQ(s.TimeAMString, e.am);
  EXPECT_EQ(s.TimePMString, e.pm);
}

const Expected Translations[] = {
    {"en_US", "/", ":", "m/d/yy", "dddd, mmmm d, yyyy", "h:nn AMPM", "h:nn:ss AMPM", "AM", "PM"},
    {"de_DE", ".", ":", "dd/mm/yy", "dddd, d. mmmm yyyy", "hh:nn", "hh:nn:ss", "AM", "PM"},
    // Letters of the text are quoted; " h " is no separator.
    {"fr_CA", "-", ":", "yyyy/mm/dd", "dddd d mmmm yyyy", "hh\" h \"nn",
     "hh\" h \"nn\" min \"ss\" s\"", "a.m.", "p.m."},
    // The designator keeps the capitals that the locale's "AP" asks for.
    {"es_US", "/", ":", "d/m/yyyy", "dddd, d\" de \"mmmm\" de \"yyyy", "h:nn AMPM", "h:nn:ss AMPM",
     "A.\xC2\xA0M.", "P.\xC2\xA0M."},  // no-break spaces
    // Qt writes the C locale's dates with blanks between the fields; "/" is its separator.
    {"C", "/", ":", "d mmm yyyy", "dddd, d mmmm yyyy", "hh:nn:ss", "hh:nn:ss", "AM", "PM"},
};
INSTANTIATE_TEST_SUITE_P(Locales, Translation, ::testing::ValuesIn(Translations));

// The time pickers' pattern shows what the locale's long time shows, less the zone.
TEST(LocaleFormatSettings, TheTimePatternIsTheLongTimeWithoutTheZone) {
  EXPECT_EQ(LocaleTimePattern(QLocale("en_US")), "h:mm:ss AP");
  EXPECT_EQ(LocaleTimePattern(QLocale("de_DE")), "HH:mm:ss");
  EXPECT_EQ(LocaleTimePattern(QLocale("fr_CA")), "HH' h 'mm' min 'ss' s'");
  int checked = 0;
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    const QString pattern = LocaleTimePattern(locale);
    for (const QDateTime& dt : Moments) {
      const QString full = locale.toString(dt, locale.timeFormat(QLocale::LongFormat));
      ASSERT_EQ(locale.toString(dt, pattern), WithoutZone(full))
          << locale.name().toStdString() << ": " << pattern.toStdString();
    }
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(LocaleFormatSettings, NamesStartWithSunday) {
  const TFormatSettings en = LocaleFormatSettings(QLocale("en_US"));
  EXPECT_EQ(en.LongDayNames[0], "Sunday");
  EXPECT_EQ(en.LongDayNames[6], "Saturday");
  EXPECT_EQ(en.ShortDayNames[1], "Mon");
  EXPECT_EQ(en.LongMonthNames[0], "January");
  EXPECT_EQ(en.ShortMonthNames[11], "Dec");
  const TFormatSettings de = LocaleFormatSettings(QLocale("de_DE"));
  EXPECT_EQ(de.LongDayNames[0], "Sonntag");
  EXPECT_EQ(de.LongMonthNames[2], "M\xC3\xA4rz");
  // Tuesday 5 March 2024 by the weekday specifier.
  EXPECT_EQ(FormatDateTime("dddd", EncodeDate(2024, 3, 5), de), "Dienstag");
}

// LANG=C.UTF-8 (and C, POSIX): the separator "/" stands between the date's numbers.
TEST(LocaleFormatSettings, TheCLocaleSeparatesTheDateWithASlash) {
  const TFormatSettings c = LocaleFormatSettings(QLocale::c());
  EXPECT_EQ(FormatDateTime("ddd, mm/dd/yy", EncodeDate(2026, 12, 17), c), "Thu, 12/17/26");
  EXPECT_EQ(FormatDateTime("mm/dd hh:mm", EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0), c),
            "03/05 14:07");
}

}  // namespace
}  // namespace vd
