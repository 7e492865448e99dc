#pragma once

#include "formatsettings.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// A date and time is the count of milliseconds since 30 December 1899 00:00 (day 0 of the
// day count the program's files and settings use), kept as an integer so that a time such
// as 23:59:59.000 is exact.
namespace datetime {

constexpr qint64 msPerDay = 86'400'000;

bool isValidDate(int year, int month, int day);
int daysInMonth(int year, int month);
// Midnight of the given day; the day must be valid.
qint64 encodeDate(int year, int month, int day);
void decodeDate(qint64 dateTimeMs, int &year, int &month, int &day);
// The day without its time of day, and the time of day alone.
qint64 dateOf(qint64 dateTimeMs);
qint64 timeOf(qint64 dateTimeMs);

// Text under the computer's settings.
QString dateToStr(qint64 dateTimeMs, const FormatSettings &fs);
QString timeToStr(qint64 dateTimeMs, const FormatSettings &fs); // long time format
// The date, then a space and the time unless the time is exactly midnight.
QString dateTimeToStr(qint64 dateTimeMs, const FormatSettings &fs);

// Reads a date in the short date format's order and separator; throws ConversionError
// "'%s' is not a valid date" otherwise.
qint64 strToDate(const QString &text, const FormatSettings &fs);

// Reads a date at `pos`: three numbers in the given order with the separator between them,
// day and month of one or two digits, the year of up to four; blanks (spaces) before each
// number and each separator are skipped. A year of one or two digits is placed in the
// hundred years that begin fifty years before the current year (in 2025: 1975 to 2074).
// On success `pos` stands after the year; otherwise returns false and leaves `pos` alone.
bool scanDate(QStringView text, qsizetype &pos, DateOrder order, QChar separator, qint64 &dateMs);

} // namespace datetime

// "Today" and "now" come through here, so that tests can fix the day.
namespace appclock {
qint64 now(); // local date and time
void setFixedNow(qint64 dateTimeMs);
void useSystemClock();
} // namespace appclock
