/*
 * Holds a date and time as milliseconds since day zero and converts it to and from calendar dates
 * through QDate Julian day numbers. formatPattern writes such a value through a Qt-style pattern,
 * and scanDate and strToDate read a date in a given field order and separator. Two-digit years are
 * widened against appclock::now, which tests can fix to a chosen moment.
 */
#include "datetimetext.h"

#include "errors.h"

#include <QDate>
#include <QDateTime>
#include <atomic>

namespace datetime {

namespace {

// The Julian day of 30 December 1899; a constant, so that static objects elsewhere may
// convert dates before this file's own are made.
constexpr qint64 dayZeroJulian = 2'415'019;

// Rounds toward negative infinity: floorDiv(-1, msPerDay) is -1 where plain division gives 0, so
// one millisecond before day zero falls on the previous day and timeOf stays in [0, msPerDay).
qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

QDate qdateOf(qint64 dateTimeMs) {
  return QDate::fromJulianDay(dayZeroJulian + floorDiv(dateTimeMs, msPerDay));
}

void appendNumber(QString &out, int value, int width) {
  out += QString::number(value).rightJustified(width, u'0');
}

// Writes a date and time in a Qt-style pattern of numeric fields: d dd M MM yy yyyy h hh H
// HH m mm s ss z zzz, AP (the settings' own AM or PM text, as it stands), quoted literals;
// a time-zone field is left out. With AP in the pattern the hours h run 1 to 12.
QString formatPattern(const QString &pattern, qint64 dateTimeMs, const FormatSettings &fs) {
  const QDate date = qdateOf(dateTimeMs);
  const qint64 time = timeOf(dateTimeMs);
  const int hour = int(time / 3'600'000), minute = int(time / 60'000 % 60);
  const int second = int(time / 1000 % 60), millisecond = int(time % 1000);
  // The first pass decides 12-hour mode before any hour is written, because the AP field may come
  // after the hours; quoted text is skipped, and an unclosed quote ends the scan.
  bool twelveHours = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\'') {
      i = pattern.indexOf(u'\'', i + 1);
      if (i < 0)
        break;
    } else if (pattern[i] == u'A' || pattern[i] == u'a') {
      twelveHours = true;
    }
  }

  QString out;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      // A quoted literal; a doubled quote stands for one quote, inside quotes or out.
      qsizetype j = i + 1;
      for (; j < pattern.size(); ++j) {
        if (pattern[j] != u'\'')
          out += pattern[j];
        else if (j + 1 < pattern.size() && pattern[j + 1] == u'\'')
          out += pattern[++j];
        else
          break;
      }
      if (j == i + 1 && j < pattern.size() && pattern[j] == u'\'')
        out += u'\''; // '' outside quotes
      i = j + 1;
      continue;
    }
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c)
      ++run;
    // A run of three or more letters still pads to two digits and is consumed whole, so "ddd"
    // writes the day number, e.g. "05".
    const int width = run >= 2 ? 2 : 1;
    switch (c.unicode()) {
    case u'd':
      appendNumber(out, date.day(), width);
      break;
    case u'M':
      appendNumber(out, date.month(), width);
      break;
    case u'y':
      // Only exactly two y's give the short year (2025 gives "25"); one, three or four give four
      // digits.
      if (run == 2)
        appendNumber(out, date.year() % 100, 2);
      else
        appendNumber(out, date.year(), 4);
      break;
    case u'h':
      // Maps hour 0 to 12, 12 to 12 and 13 to 1.
      appendNumber(out, twelveHours ? (hour + 11) % 12 + 1 : hour, width);
      break;
    case u'H':
      appendNumber(out, hour, width);
      break;
    case u'm':
      appendNumber(out, minute, width);
      break;
    case u's':
      appendNumber(out, second, width);
      break;
    case u'z':
      // One or two z's write the milliseconds unpadded (5 gives "5"); three or more pad them to
      // three digits ("005").
      appendNumber(out, millisecond, run >= 3 ? 3 : 1);
      break;
    case u'A':
    case u'a':
      out += hour < 12 ? fs.timeAMString : fs.timePMString;
      // The P of "AP" is consumed here so it is not copied as a literal.
      if (i + run < pattern.size() && (pattern[i + run] == u'P' || pattern[i + run] == u'p'))
        ++run;
      break;
    case u't':
      break;
    default:
      // Any other character, field letters Qt would know included, is copied as many times as it
      // ran.
      out += QString(run, c);
    }
    i += run;
  }
  return out;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

void skipBlanks(QStringView text, qsizetype &pos) {
  while (pos < text.size() && text[pos] == u' ')
    ++pos;
}

// Blanks, then a run of one to `maxDigits` digits.
bool scanNumber(QStringView text, qsizetype &pos, int maxDigits, int &value, int &digits) {
  skipBlanks(text, pos);
  value = 0;
  digits = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    // A longer run of digits fails the scan instead of stopping early, which also keeps `value`
    // far from overflow.
    if (++digits > maxDigits)
      return false;
    value = value * 10 + (text[pos].unicode() - u'0');
    ++pos;
  }
  return digits > 0;
}

bool scanSeparator(QStringView text, qsizetype &pos, QChar separator) {
  skipBlanks(text, pos);
  if (pos >= text.size() || text[pos] != separator)
    return false;
  ++pos;
  return true;
}

// The classic two-digit-year window: the hundred years from fifty years ago.
int widenYear(int shortYear) {
  int year = 0, month = 0, day = 0;
  decodeDate(appclock::now(), year, month, day);
  const int base = year - 50;
  // For 2025 the base is 1975: 30 gives 1930, which is below the base, so it becomes 2030; 80
  // gives 1980.
  int widened = base / 100 * 100 + shortYear;
  if (widened < base)
    widened += 100;
  return widened;
}

} // namespace

int daysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && QDate::isLeapYear(year))
    return 29;
  // Indexes by month - 1, so the month must be 1 to 12; isValidDate checks that range before it
  // calls this.
  return days[month - 1];
}

bool isValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

qint64 encodeDate(int year, int month, int day) {
  Q_ASSERT(isValidDate(year, month, day));
  // Day zero encodes as 0 and 31 December 1899 as 86'400'000.
  return (QDate(year, month, day).toJulianDay() - dayZeroJulian) * msPerDay;
}

void decodeDate(qint64 dateTimeMs, int &year, int &month, int &day) {
  qdateOf(dateTimeMs).getDate(&year, &month, &day);
}

qint64 dateOf(qint64 dateTimeMs) { return floorDiv(dateTimeMs, msPerDay) * msPerDay; }

qint64 timeOf(qint64 dateTimeMs) { return dateTimeMs - dateOf(dateTimeMs); }

QString dateToStr(qint64 dateTimeMs, const FormatSettings &fs) {
  return formatPattern(fs.shortDateFormat, dateTimeMs, fs);
}

QString timeToStr(qint64 dateTimeMs, const FormatSettings &fs) {
  return formatPattern(fs.longTimeFormat, dateTimeMs, fs);
}

QString dateTimeToStr(qint64 dateTimeMs, const FormatSettings &fs) {
  if (timeOf(dateTimeMs) == 0)
    return dateToStr(dateTimeMs, fs);
  return dateToStr(dateTimeMs, fs) + u' ' + timeToStr(dateTimeMs, fs);
}

bool scanDate(QStringView text, qsizetype &pos, DateOrder order, QChar separator, qint64 &dateMs) {
  // Where day, month and year stand among the three numbers.
  struct Places {
    int day, month, year;
  };
  // The remaining order, YMD, puts the year first.
  const Places places = order == DateOrder::DMY   ? Places{0, 1, 2}
                        : order == DateOrder::MDY ? Places{1, 0, 2}
                                                  : Places{2, 1, 0};

  // All reading goes through a copy, so `pos` moves only once the whole date is valid.
  qsizetype at = pos;
  int values[3] = {}, digits[3] = {};
  for (int n = 0; n < 3; ++n) {
    if (n > 0 && !scanSeparator(text, at, separator))
      return false;
    if (!scanNumber(text, at, n == places.year ? 4 : 2, values[n], digits[n]))
      return false;
  }
  const int month = values[places.month], day = values[places.day];
  int year = values[places.year];
  // Three- and four-digit years are taken as written.
  if (digits[places.year] <= 2)
    year = widenYear(year);
  if (!isValidDate(year, month, day))
    return false;
  dateMs = encodeDate(year, month, day);
  pos = at;
  return true;
}

qint64 strToDate(const QString &text, const FormatSettings &fs) {
  qsizetype pos = 0;
  qint64 date = 0;
  const bool read = scanDate(text, pos, fs.dateOrder, fs.dateSeparator, date);
  skipBlanks(text, pos);
  // Empty text fails in scanNumber; trailing blanks are allowed, but any other character after the
  // date throws.
  if (!read || pos != text.size())
    throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(quotedValue(text)));
  return date;
}

} // namespace datetime

namespace appclock {

namespace {
std::atomic<bool> fixed{false};
std::atomic<qint64> fixedNow{0};
} // namespace

qint64 now() {
  if (fixed.load())
    return fixedNow.load();
  // The local date is encoded as its midnight, and then the milliseconds since the start of that
  // day are added.
  const QDateTime local = QDateTime::currentDateTime();
  const QDate day = local.date();
  return datetime::encodeDate(day.year(), day.month(), day.day()) +
         local.time().msecsSinceStartOfDay();
}

void setFixedNow(qint64 dateTimeMs) {
  // The value is stored before the flag; with these sequentially consistent atomics, a reader that
  // sees `fixed` set also reads this value or a later one.
  fixedNow.store(dateTimeMs);
  fixed.store(true);
}

// The last fixed value stays stored but is ignored until the next setFixedNow.
void useSystemClock() { fixed.store(false); }

} // namespace appclock
