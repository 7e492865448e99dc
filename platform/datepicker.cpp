/*
 * Holds a full date and time in m_dateTime while the date box shows only its day. showDay pushes
 * the day into the box with m_showing set, so takeDayFromBox ignores the dateChanged this causes;
 * a user's edit replaces only the day and keeps the held time of day.
 */
#include "datepicker.h"

#include "datetimetext.h"

#include <QLocale>

namespace {

// Day 0 of the millisecond count: one day's worth of milliseconds maps to 31 December 1899.
const QDate dayZero(1899, 12, 30);

QDate toQDate(qint64 dateTimeMs) {
  return dayZero.addDays(datetime::dateOf(dateTimeMs) / datetime::msPerDay);
}

qint64 fromQDate(const QDate &day) { return dayZero.daysTo(day) * datetime::msPerDay; }

} // namespace

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  // Digits and separators come from the settings' pattern, never from the locale.
  setLocale(QLocale::c());
  setMinimumDate(QDate(100, 1, 1));
  setMaximumDate(QDate(9999, 12, 31));
  setFormatSettings(FormatSettings::system());
  m_dateTime = appclock::now();
  showDay();
  connect(this, &QDateEdit::dateChanged, this, &DatePicker::takeDayFromBox);
}

void DatePicker::setFormatSettings(const FormatSettings &settings) {
  // Changing the display format must not reach takeDayFromBox as a user's edit.
  const QSignalBlocker quiet(this);
  setDisplayFormat(settings.shortDateFormat);
}

qint64 DatePicker::Date() const { return datetime::dateOf(m_dateTime); }

void DatePicker::setDate(qint64 dateTimeMs) {
  setDateTime(datetime::dateOf(dateTimeMs) + datetime::timeOf(m_dateTime));
}

void DatePicker::setDateTime(qint64 dateTimeMs) {
  m_dateTime = dateTimeMs;
  showDay();
}

void DatePicker::showDay() {
  m_showing = true;
  QDateEdit::setDate(toQDate(m_dateTime));
  m_showing = false;
}

void DatePicker::takeDayFromBox(const QDate &day) {
  // A day the box reports as invalid leaves the held date and time unchanged.
  if (m_showing || !day.isValid())
    return;
  m_dateTime = fromQDate(day) + datetime::timeOf(m_dateTime);
}
