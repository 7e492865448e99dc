#pragma once

#include "formatsettings.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The date and time texts of log files. A log file carries its day in its name, and the
// date text built from it is always day/month/year with "/" (e.g. "14/11/2022"), so it is
// read in that order and with that separator whatever the computer's date settings; the
// time of day in each line is read under the computer's time settings.
//
// A one- or two-digit year is placed in the hundred years that begin fifty years before
// the current year (datetime::scanDate).
//
// A line's date and time is the file's date text, a space and the line's first field read
// as one text; a text that cannot be read so throws ConversionError
// "'<that text>' is not a valid date and time".

// A file's date text, read once for all its lines.
struct LogDate {
  QString text;          // the date text, as built from the file's name
  qint64 dayMs = 0;      // midnight of its day
  qint64 dateTimeMs = 0; // what the text alone reads as: the day, plus a time after it
  // Where the text after the day begins; it leads every line's first field. Nearly always
  // it is empty, and then a line's time is read from the line alone.
  qsizetype timeStart = 0;
  bool timeTextBlank = true;
};

// Reads a file's date text; throws ConversionError "'<text>' is not a valid date and time".
LogDate readLogDate(const QString &text, const FormatSettings &fs);

// The date and time of a line whose first field (the text before the first "|") is given.
qint64 readLogDateTime(const LogDate &date, QStringView field1, const FormatSettings &fs);

// The time of day in the text that follows a date, in milliseconds. No digit, or a single
// one at the very end, gives midnight. Otherwise, from the first digit: hours, optionally
// the time separator and minutes, optionally the time separator and seconds, optionally the
// decimal separator and milliseconds as a whole number ("5" is 5 ms), blanks between the
// parts skipped; the computer's AM/PM text, or "AM"/"PM", in any letter case, just before
// the hours or just after the numbers (hours then 1 to 12); the rest ignored. Returns
// false when the numbers are out of range (hours 0-23, minutes and seconds 0-59,
// milliseconds 0-999).
bool readTimeOfDay(QStringView text, const FormatSettings &fs, qint64 &timeMs);
// The same over single bytes that `byteMap` turns into UTF-16 code units.
bool readTimeOfDay(const uchar *bytes, qsizetype size, const char16_t *byteMap,
                   const FormatSettings &fs, qint64 &timeMs);
