#include "platform/text/LocaleFormatSettings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vd {
namespace {

// Qt lets a pattern's letters mean something only where they can: in a date pattern the
// time letters are plain text, and the other way round.
enum class PatternKind { Date, Time };

// One piece of a Qt pattern: a field (`letter` with the run length Qt reads) or plain text.
struct Token {
  char16_t letter = 0;  // 0 for plain text
  int count = 0;
  QString text;  // the plain text, or the designator as the pattern spells it ("AP", "ap"...)
};

bool IsLiteral(const Token& t) {
  return t.letter == 0;
}
bool IsDateField(const Token& t) {
  return t.letter == 'd' || t.letter == 'M' || t.letter == 'y';
}
bool IsClockField(const Token& t) {
  return t.letter == 'h' || t.letter == 'H' || t.letter == 'm' || t.letter == 's' ||
         t.letter == 'z';
}

// Quoted text at `i` (on the opening quote): "''" is one quote, inside quotes and out.
QString ReadQuoted(const QString& pattern, qsizetype& i) {
  ++i;
  if (i < pattern.size() && pattern.at(i) == u'\'') {
    ++i;
    return QStringLiteral("'");
  }
  QString text;
  while (i < pattern.size()) {
    if (pattern.at(i) == u'\'') {
      if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
        text += u'\'';
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    text += pattern.at(i++);
  }
  return text;
}

// Reads a pattern as QLocale::toString does: a run of one letter is one field, each letter
// with its longest form (a longer run starts a new field); unknown letters are text.
std::vector<Token> ReadPattern(const QString& pattern, PatternKind kind) {
  std::vector<Token> tokens;
  const auto addText = [&tokens](const QString& text) {
    if (text.isEmpty()) return;
    if (!tokens.empty() && IsLiteral(tokens.back())) {
      tokens.back().text += text;
    } else {
      tokens.push_back(Token{0, 0, text});
    }
  };
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern.at(i);
    if (c == u'\'') {
      addText(ReadQuoted(pattern, i));
      continue;
    }
    int run = 1;
    while (i + run < pattern.size() && pattern.at(i + run) == c) ++run;
    int used = 0;
    const char16_t letter = c.unicode();
    if (kind == PatternKind::Date) {
      if (letter == 'y') used = run >= 4 ? 4 : run >= 2 ? 2 : 0;
      if (letter == 'M' || letter == 'd') used = std::min(run, 4);
    } else if (letter == 'h' || letter == 'H' || letter == 'm' || letter == 's') {
      used = std::min(run, 2);
    } else if (letter == 'z') {
      used = run >= 3 ? 3 : 1;
    } else if (letter == 'a' || letter == 'A') {
      used = i + 1 < pattern.size() && pattern.at(i + 1).toLower() == u'p' ? 2 : 1;
    } else if (letter == 't') {
      used = 1;
    }
    if (used == 0) {
      addText(pattern.mid(i, run));
      i += run;
    } else {
      tokens.push_back(
          Token{letter, used, letter == 'a' || letter == 'A' ? pattern.mid(i, used) : QString()});
      i += used;
    }
  }
  return tokens;
}

bool IsSpaceOrComma(QChar c) {
  return c.isSpace() || c == u',';
}

// The format language has no time zone, so a zone field goes, and with it the blank,
// comma or brackets that only served to set it apart ("h:mm:ss AP t", "H:mm:ss (t)").
void DropTimeZone(std::vector<Token>& tokens) {
  for (std::size_t k = 0; k < tokens.size();) {
    if (tokens[k].letter != 't') {
      ++k;
      continue;
    }
    const bool fieldBefore = std::any_of(tokens.begin(), tokens.begin() + k,
                                         [](const Token& t) { return !IsLiteral(t); });
    const bool fieldAfter = std::any_of(tokens.begin() + k + 1, tokens.end(),
                                        [](const Token& t) { return !IsLiteral(t); });
    QString left = k > 0 && IsLiteral(tokens[k - 1]) ? tokens[k - 1].text : QString();
    QString right =
        k + 1 < tokens.size() && IsLiteral(tokens[k + 1]) ? tokens[k + 1].text : QString();
    const bool hadBlank =
        (!left.isEmpty() && left.back().isSpace()) || (!right.isEmpty() && right.front().isSpace());
    const auto trim = [&] {
      while (!left.isEmpty() && left.back().isSpace()) left.chop(1);
      while (!right.isEmpty() && right.front().isSpace()) right.remove(0, 1);
    };
    trim();
    if ((left.endsWith(u'(') && right.startsWith(u')')) ||
        (left.endsWith(u'[') && right.startsWith(u']'))) {
      left.chop(1);
      right.remove(0, 1);
      trim();
    }
    if (!fieldAfter) {
      while (!left.isEmpty() && IsSpaceOrComma(left.back())) left.chop(1);
    } else if (!fieldBefore) {
      while (!right.isEmpty() && IsSpaceOrComma(right.front())) right.remove(0, 1);
    } else if (hadBlank && !left.isEmpty() && !right.isEmpty()) {
      left += u' ';
    }
    // Replace the text before, the zone and the text after by the joined text.
    const std::size_t first = k > 0 && IsLiteral(tokens[k - 1]) ? k - 1 : k;
    const std::size_t last = k + 1 < tokens.size() && IsLiteral(tokens[k + 1]) ? k + 1 : k;
    tokens.erase(tokens.begin() + first, tokens.begin() + last + 1);
    const QString joined = left + right;
    if (!joined.isEmpty()) tokens.insert(tokens.begin() + first, Token{0, 0, joined});
    k = first;
  }
}

// The first text between two fields that `isField` accepts, unless it holds a letter: a
// separator is punctuation, and "HH 'h' mm" has none.
QString FindSeparator(const std::vector<Token>& tokens, bool (*isField)(const Token&),
                      const QString& fallback) {
  for (std::size_t k = 1; k + 1 < tokens.size(); ++k) {
    if (IsLiteral(tokens[k]) && isField(tokens[k - 1]) && isField(tokens[k + 1])) {
      const QString& text = tokens[k].text;
      const bool hasLetter =
          std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
      return hasLetter ? fallback : text;
    }
  }
  return fallback;
}

// Plain text, quoted where the format language would read it as specifiers or separators.
std::string QuoteText(const QString& text) {
  const std::string utf8 = text.toStdString();
  const bool special = std::any_of(utf8.begin(), utf8.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == ':' || c == '\'' ||
           c == '"';
  });
  if (!special) return utf8;
  std::string out;
  bool open = false;
  for (char c : utf8) {
    if (c == '"') {  // a double quote can only stand between single quotes
      if (open) out += '"';
      open = false;
      out += "'\"'";
      continue;
    }
    if (!open) out += '"';
    open = true;
    out += c;
  }
  if (open) out += '"';
  return out;
}

std::string FieldText(const Token& t) {
  switch (t.letter) {
    case 'd':
    case 'y':
      return std::string(t.count, static_cast<char>(t.letter));
    case 'M':
      return std::string(t.count, 'm');
    case 'h':
    case 'H':
      return std::string(t.count, 'h');
    case 'm':
      return std::string(t.count, 'n');
    case 's':
      return std::string(t.count, 's');
    case 'z':
      return t.count == 3 ? "zzz" : "z";
    default:  // 'a', 'A': the locale's designator
      return "AMPM";
  }
}

// Writes the pattern in the format language; text that is exactly the locale's separator
// between two fields becomes "/" or ":", as the locale's own formats write it.
std::string WriteFormat(const std::vector<Token>& tokens, PatternKind kind,
                        const QString& separator) {
  const auto isField = kind == PatternKind::Date ? IsDateField : IsClockField;
  std::string out;
  char lastFieldLetter = 0;  // the last character written, when a field wrote it
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (IsLiteral(t)) {
      const bool between =
          k > 0 && k + 1 < tokens.size() && isField(tokens[k - 1]) && isField(tokens[k + 1]);
      if (between && t.text == separator) {
        out += kind == PatternKind::Date ? '/' : ':';
      } else {
        out += QuoteText(t.text);
      }
      lastFieldLetter = 0;
      continue;
    }
    const std::string field = FieldText(t);
    // Two fields of one letter side by side would read as one longer run.
    if (field.front() == lastFieldLetter) out += "\"\"";
    out += field;
    lastFieldLetter = field.back();
  }
  return out;
}

// QLocale writes "AP" and "A" in capitals, "ap" and "a" in small letters, "Ap" as it is.
QString DesignatorAsWritten(const QString& text, const std::vector<Token>& tokens) {
  for (const Token& t : tokens) {
    if (t.letter != 'a' && t.letter != 'A') continue;
    if (t.text == u"AP" || t.text == u"A") return text.toUpper();
    if (t.text == u"ap" || t.text == u"a") return text.toLower();
    return text;
  }
  return text;
}

// Writes tokens back in Qt's pattern language; plain text with letters or quotes is quoted.
QString WriteQtPattern(const std::vector<Token>& tokens) {
  QString out;
  for (const Token& t : tokens) {
    if (!IsLiteral(t)) {
      out += t.letter == 'a' || t.letter == 'A' ? t.text : QString(t.count, QChar(t.letter));
      continue;
    }
    const bool plain = std::none_of(t.text.begin(), t.text.end(),
                                    [](QChar c) { return c.isLetter() || c == u'\''; });
    if (plain) {
      out += t.text;
    } else {
      QString quoted = t.text;
      quoted.replace(u'\'', QStringLiteral("''"));
      out += u'\'' + quoted + u'\'';
    }
  }
  return out;
}

}  // namespace

QString LocaleTimePattern(const QLocale& locale) {
  auto tokens = ReadPattern(locale.timeFormat(QLocale::LongFormat), PatternKind::Time);
  DropTimeZone(tokens);
  return WriteQtPattern(tokens);
}

TFormatSettings LocaleFormatSettings(const QLocale& locale) {
  TFormatSettings s;
  const auto shortDate = ReadPattern(locale.dateFormat(QLocale::ShortFormat), PatternKind::Date);
  const auto longDate = ReadPattern(locale.dateFormat(QLocale::LongFormat), PatternKind::Date);
  auto shortTime = ReadPattern(locale.timeFormat(QLocale::ShortFormat), PatternKind::Time);
  auto longTime = ReadPattern(locale.timeFormat(QLocale::LongFormat), PatternKind::Time);
  DropTimeZone(shortTime);
  DropTimeZone(longTime);

  // Qt writes the C locale's short date with blanks ("d MMM yyyy"); a blank is no separator
  // to put between numbers, and the C locale's own dates (its %x) use "/".
  const QString dateSeparator = locale.language() == QLocale::C
                                    ? QStringLiteral("/")
                                    : FindSeparator(shortDate, IsDateField, QStringLiteral("/"));
  const QString timeSeparator = FindSeparator(shortTime, IsClockField, QStringLiteral(":"));
  s.DateSeparator = dateSeparator.toStdString();
  s.TimeSeparator = timeSeparator.toStdString();
  s.ShortDateFormat = WriteFormat(shortDate, PatternKind::Date, dateSeparator);
  s.LongDateFormat = WriteFormat(longDate, PatternKind::Date, dateSeparator);
  s.ShortTimeFormat = WriteFormat(shortTime, PatternKind::Time, timeSeparator);
  s.LongTimeFormat = WriteFormat(longTime, PatternKind::Time, timeSeparator);

  // One designator text serves every format; take the case the long time format shows.
  std::vector<Token> timeTokens = longTime;
  timeTokens.insert(timeTokens.end(), shortTime.begin(), shortTime.end());
  s.TimeAMString = DesignatorAsWritten(locale.amText(), timeTokens).toStdString();
  s.TimePMString = DesignatorAsWritten(locale.pmText(), timeTokens).toStdString();

  for (int month = 1; month <= 12; ++month) {
    s.ShortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat).toStdString();
    s.LongMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat).toStdString();
  }
  // Qt counts Monday as 1 and Sunday as 7; the format language starts with Sunday.
  for (int day = 0; day < 7; ++day) {
    const int qtDay = day == 0 ? 7 : day;
    s.ShortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
    s.LongDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
  }
  return s;
}

}  // namespace vd
