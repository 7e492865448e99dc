#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The order of day, month and year in the computer's short date format.
enum class DateOrder { DMY, MDY, YMD };

// The computer's date and time settings. Every routine that turns dates into text or back
// takes them as an argument; tests pass fixed ones.
struct FormatSettings {
  QString shortDateFormat; // a Qt date pattern with a four-digit year, e.g. "dd/MM/yyyy"
  DateOrder dateOrder = DateOrder::DMY;
  QChar dateSeparator = QLatin1Char('/');
  QString longTimeFormat; // a Qt time pattern, e.g. "HH:mm:ss" or "h:mm:ss AP"
  QChar timeSeparator = QLatin1Char(':');
  QChar decimalSeparator = QLatin1Char('.');
  QString timeAMString = QStringLiteral("AM");
  QString timePMString = QStringLiteral("PM");

  // Derived from the process's locale (LC_ALL, LC_TIME, LANG).
  static FormatSettings system();
  static FormatSettings fromLocale(const QLocale &locale);
};
