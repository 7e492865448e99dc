#include "formatsettings.h"

#include <QList>

namespace {

// One piece of a Qt date or time pattern: a run of one letter (a field such as "dd" or
// "AP"), a quoted literal, or one other character.
struct PatternToken {
  QString text;
  QChar letter; // the field's letter; null for a literal
};

QList<PatternToken> tokenize(const QString &pattern) {
  QList<PatternToken> tokens;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    qsizetype end = i + 1;
    if (c == u'\'') {
      while (end < pattern.size()) {
        if (pattern[end] == u'\'' && (end + 1 >= pattern.size() || pattern[end + 1] != u'\''))
          break;
        end += pattern[end] == u'\'' ? 2 : 1; // '' inside quotes is a quote
      }
      end = qMin(end + 1, pattern.size());
      tokens.append({pattern.mid(i, end - i), QChar()});
    } else if (c.isLetter() && c.unicode() < 0x80) {
      while (end < pattern.size() && pattern[end] == c)
        ++end;
      tokens.append({pattern.mid(i, end - i), c});
    } else {
      tokens.append({QString(c), QChar()});
    }
    i = end;
  }
  return tokens;
}

struct ShortDate {
  QString format;
  DateOrder order;
  QChar separator;
};

// The locale's short date pattern reduced to its three numbers with a four-digit year and
// the text between them. What stands before the first number or after the last (the
// Hungarian final ".", the Bulgarian "г.") and the invisible direction marks of some
// scripts are dropped, so that a date written in this format reads back under the same
// order and separator. A pattern that is not three numbers falls back to "dd/MM/yyyy".
ShortDate shortDateFrom(const QString &localePattern) {
  const ShortDate fallback{QStringLiteral("dd/MM/yyyy"), DateOrder::DMY, QLatin1Char('/')};

  const QList<PatternToken> tokens = tokenize(localePattern);
  QList<qsizetype> fields; // token indexes of d, M and y, in pattern order
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QChar letter = tokens[i].letter;
    if (letter.isNull())
      continue;
    const bool numeric =
        letter == u'y' || ((letter == u'd' || letter == u'M') && tokens[i].text.size() <= 2);
    if (!numeric)
      return fallback; // month or weekday names, an era, ...
    fields.append(i);
  }
  if (fields.size() != 3)
    return fallback;
  QString letters;
  for (qsizetype i : fields)
    letters += tokens[i].letter;
  DateOrder order;
  if (letters == u"dMy")
    order = DateOrder::DMY;
  else if (letters == u"Mdy")
    order = DateOrder::MDY;
  else if (letters == u"yMd")
    order = DateOrder::YMD;
  else
    return fallback;

  // The text between the first two numbers: one separator, perhaps with spaces, which
  // stay ("yyyy. MM. dd"), since blanks are skipped when a date is read.
  QString between;
  for (qsizetype i = fields[0] + 1; i < fields[1]; ++i)
    between += tokens[i].text;
  between.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  QString separator = between;
  separator.remove(u' ');
  if (separator.size() != 1 || separator[0].isLetterOrNumber() || separator[0] == u'\'')
    return fallback;

  const auto field = [&](qsizetype n) {
    const PatternToken &t = tokens[fields[n]];
    return t.letter == u'y' ? QStringLiteral("yyyy") : t.text;
  };
  return {field(0) + between + field(1) + between + field(2), order, separator[0]};
}

// The locale's long time pattern without its time-zone field, which Qt adds and the
// computer's time format does not have.
QString longTimeFrom(const QString &localePattern) {
  QList<PatternToken> tokens = tokenize(localePattern);
  tokens.removeIf([](const PatternToken &t) { return t.letter == u't'; });
  for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].text == u"(" && tokens[i + 1].text == u")")
      tokens.remove(i, 2);
  }
  QString out;
  for (const PatternToken &t : tokens) {
    if (t.text == u" " && (out.isEmpty() || out.endsWith(u' ')))
      continue;
    out += t.text;
  }
  while (out.endsWith(u' '))
    out.chop(1);
  return out;
}

// The character after the hours in the time pattern, when it is a punctuation mark; ":"
// otherwise (some scripts write the hours with a word after them).
QChar timeSeparatorFrom(const QString &timePattern) {
  const QList<PatternToken> tokens = tokenize(timePattern);
  for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].letter != u'h' && tokens[i].letter != u'H')
      continue;
    const QString &next = tokens[i + 1].text;
    if (tokens[i + 1].letter.isNull() && next.size() == 1 && next[0] != u' ' && next[0] != u'\'' &&
        !next[0].isLetterOrNumber())
      return next[0];
    break;
  }
  return QLatin1Char(':');
}

} // namespace

FormatSettings FormatSettings::system() { return fromLocale(QLocale::system()); }

FormatSettings FormatSettings::fromLocale(const QLocale &locale) {
  FormatSettings fs;
  const ShortDate date = shortDateFrom(locale.dateFormat(QLocale::ShortFormat));
  fs.shortDateFormat = date.format;
  fs.dateOrder = date.order;
  fs.dateSeparator = date.separator;
  fs.longTimeFormat = longTimeFrom(locale.timeFormat(QLocale::LongFormat));
  fs.timeSeparator = timeSeparatorFrom(fs.longTimeFormat);
  const QString decimal = locale.decimalPoint();
  if (!decimal.isEmpty())
    fs.decimalSeparator = decimal[0];
  fs.timeAMString = locale.amText();
  fs.timePMString = locale.pmText();
  return fs;
}
