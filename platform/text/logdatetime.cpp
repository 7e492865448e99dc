#include "logdatetime.h"

#include "datetimetext.h"
#include "errors.h"

#include <vector>

namespace {

// The time reader runs once per log line, over 16-bit text or over single bytes with their
// code page, so it reads through one of these views and never copies the text.
struct UnitView {
  const char16_t *units;
  qsizetype n;
  qsizetype size() const { return n; }
  char16_t operator[](qsizetype i) const { return units[i]; }
};

struct ByteView {
  const uchar *bytes;
  qsizetype n;
  const char16_t *byteMap;
  qsizetype size() const { return n; }
  char16_t operator[](qsizetype i) const { return byteMap[bytes[i]]; }
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <typename Text> qsizetype skipBlanks(const Text &text, qsizetype pos) {
  while (pos < text.size() && text[pos] == u' ')
    ++pos;
  return pos;
}

// A run of digits at `pos`. Very long runs stop growing past any valid part's range.
template <typename Text> int readNumber(const Text &text, qsizetype &pos) {
  int value = 0;
  for (; pos < text.size() && isDigit(text[pos]); ++pos)
    value = qMin(value * 10 + (text[pos] - u'0'), 1'000'000);
  return value;
}

// The separator and a number after it, blanks skipped around the separator. Leaves `pos`
// alone when they are not there.
template <typename Text>
bool readSeparatedNumber(const Text &text, qsizetype &pos, QChar separator, int &value) {
  qsizetype at = skipBlanks(text, pos);
  if (at >= text.size() || text[at] != separator.unicode())
    return false;
  at = skipBlanks(text, at + 1);
  if (at >= text.size() || !isDigit(text[at]))
    return false;
  value = readNumber(text, at);
  pos = at;
  return true;
}

// A unit as designators are compared: case folded, ASCII without the case table.
char32_t folded(char32_t c) {
  if (c < 0x80)
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
  return QChar::toCaseFolded(c);
}

// The computer's AM/PM texts and the English ones, folded once: every line with more after
// its seconds is compared with them, and the settings hardly ever change.
struct FoldedDesignators {
  QString am, pm;                  // the settings' texts they were made from
  std::vector<char32_t> folded[4]; // own AM, own PM, "AM", "PM"
};

const FoldedDesignators &foldedDesignators(const FormatSettings &fs) {
  thread_local FoldedDesignators cache;
  thread_local bool made = false;
  if (!made || cache.am != fs.timeAMString || cache.pm != fs.timePMString) {
    cache.am = fs.timeAMString;
    cache.pm = fs.timePMString;
    const QString texts[] = {cache.am, cache.pm, QStringLiteral("AM"), QStringLiteral("PM")};
    for (int i = 0; i < 4; ++i) {
      cache.folded[i].clear();
      for (const QChar c : texts[i])
        cache.folded[i].push_back(folded(c.unicode()));
    }
    made = true;
  }
  return cache;
}

template <typename Text>
bool matchesAt(const Text &text, qsizetype pos, const std::vector<char32_t> &designator) {
  const qsizetype n = qsizetype(designator.size());
  if (n == 0 || pos < 0 || pos + n > text.size())
    return false;
  for (qsizetype i = 0; i < n; ++i)
    if (folded(text[pos + i]) != designator[i])
      return false;
  return true;
}

enum Designator { None = -1, AM = 0, PM = 1 };

// The computer's AM/PM texts, or the English ones, that start at `pos`, or (with
// `endingAt`) that end there.
template <typename Text>
Designator designatorAt(const Text &text, qsizetype pos, const FormatSettings &fs, bool endingAt) {
  const FoldedDesignators &designators = foldedDesignators(fs);
  for (int i = 0; i < 4; ++i) {
    const std::vector<char32_t> &d = designators.folded[i];
    if (matchesAt(text, endingAt ? pos - qsizetype(d.size()) : pos, d))
      return Designator(i % 2);
  }
  return None;
}

// The shape nearly every log line has, "hh:mm:ss" with perhaps the decimal separator and one
// to three digits, read without the general path's searches. It gives what the general path
// gives; every other text, and every value out of range, goes the general way.
template <typename Text>
bool readPlainTime(const Text &text, const FormatSettings &fs, qint64 &timeMs) {
  const qsizetype n = text.size();
  if (n < 8 || n == 9 || n > 12)
    return false;
  // Blanks around a separator are skipped, so a blank separator takes the general path.
  const char16_t separator = fs.timeSeparator.unicode();
  if (separator == u' ' || text[2] != separator || text[5] != separator)
    return false;
  bool digits = true;
  const auto digit = [&](qsizetype i) {
    digits = digits && isDigit(text[i]);
    return text[i] - u'0';
  };
  const int hours = digit(0) * 10 + digit(1);
  const int minutes = digit(3) * 10 + digit(4);
  const int seconds = digit(6) * 10 + digit(7);
  int milliseconds = 0;
  // After the seconds, something other than the decimal separator, a digit or a blank ends
  // the time unless a designator starts there: a log written with "." under a decimal
  // comma gives whole seconds.
  const bool wholeSeconds = n > 8 && text[8] != fs.decimalSeparator.unicode();
  if (wholeSeconds) {
    if (isDigit(text[8]) || text[8] == u' ')
      return false;
  } else {
    for (qsizetype i = 9; i < n; ++i)
      milliseconds = milliseconds * 10 + digit(i);
  }
  if (!digits || hours > 23 || minutes > 59 || seconds > 59)
    return false;
  if (wholeSeconds && designatorAt(text, 8, fs, false) != None)
    return false;
  timeMs = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
  return true;
}

template <typename Text> bool readTime(const Text &text, const FormatSettings &fs, qint64 &timeMs) {
  if (readPlainTime(text, fs, timeMs))
    return true;
  qsizetype pos = 0;
  while (pos < text.size() && !isDigit(text[pos]))
    ++pos;
  if (pos >= text.size() - 1) { // no digit, or a single one at the very end
    timeMs = 0;
    return true;
  }

  Designator designator = None;
  if (pos > 0) {
    qsizetype end = pos;
    while (end > 0 && text[end - 1] == u' ')
      --end;
    designator = designatorAt(text, end, fs, true);
  }

  int hours = readNumber(text, pos), minutes = 0, seconds = 0, milliseconds = 0;
  if (readSeparatedNumber(text, pos, fs.timeSeparator, minutes) &&
      readSeparatedNumber(text, pos, fs.timeSeparator, seconds))
    readSeparatedNumber(text, pos, fs.decimalSeparator, milliseconds);
  pos = skipBlanks(text, pos);
  if (designator == None && pos < text.size())
    designator = designatorAt(text, pos, fs, false);

  if (designator != None) {
    if (hours < 1 || hours > 12)
      return false;
    hours = hours % 12 + (designator == PM ? 12 : 0);
  }
  if (hours > 23 || minutes > 59 || seconds > 59 || milliseconds > 999)
    return false;
  timeMs = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
  return true;
}

[[noreturn]] void failDateTime(const QString &text) {
  throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(quotedValue(text)));
}

bool isBlank(QStringView text) {
  for (QChar c : text)
    if (c != u' ')
      return false;
  return true;
}

} // namespace

bool readTimeOfDay(QStringView text, const FormatSettings &fs, qint64 &timeMs) {
  return readTime(UnitView{text.utf16(), text.size()}, fs, timeMs);
}

bool readTimeOfDay(const uchar *bytes, qsizetype size, const char16_t *byteMap,
                   const FormatSettings &fs, qint64 &timeMs) {
  return readTime(ByteView{bytes, size, byteMap}, fs, timeMs);
}

LogDate readLogDate(const QString &text, const FormatSettings &fs) {
  LogDate date;
  date.text = text;
  qsizetype pos = 0;
  qint64 time = 0;
  if (!datetime::scanDate(text, pos, DateOrder::DMY, QLatin1Char('/'), date.dayMs) ||
      !readTimeOfDay(QStringView(text).sliced(pos), fs, time))
    failDateTime(text);
  date.dateTimeMs = date.dayMs + time;
  date.timeStart = pos;
  date.timeTextBlank = isBlank(QStringView(text).sliced(pos));
  return date;
}

qint64 readLogDateTime(const LogDate &date, QStringView field1, const FormatSettings &fs) {
  qint64 time = 0;
  bool read = false;
  if (date.timeTextBlank) {
    read = readTimeOfDay(field1, fs, time);
  } else {
    const QString timeText = date.text.mid(date.timeStart) + u' ' + field1.toString();
    read = readTimeOfDay(timeText, fs, time);
  }
  if (!read) {
    // Only as much of the field as the message quotes is copied, however long it is.
    QString text = date.text + u' ';
    text += field1.first(qMin(field1.size(), quotedValueMax + 1));
    failDateTime(text);
  }
  return date.dayMs + time;
}
