#pragma once

#include "formatsettings.h"

#include <QDateEdit>
#include <QtGlobal>

// A date picker: an edit box showing the day in the short date format of its settings, with
// a drop-down calendar. It holds a full date and time (milliseconds since 30 December 1899,
// see datetimetext.h); the box and the calendar change only the day, so a time of day set
// through setDateTime() survives the user's picking.
class DatePicker : public QDateEdit {
  Q_OBJECT
public:
  explicit DatePicker(QWidget *parent = nullptr);

  void setFormatSettings(const FormatSettings &settings);

  // The day without its time of day.
  qint64 Date() const;
  // Sets the day of `dateTimeMs`, keeping the time of day held so far.
  void setDate(qint64 dateTimeMs);
  qint64 DateTime() const { return m_dateTime; }
  void setDateTime(qint64 dateTimeMs);

private:
  void showDay();
  void takeDayFromBox(const QDate &day);

  qint64 m_dateTime = 0;
  bool m_showing = false; // the box is being set from m_dateTime, not by the user
};
