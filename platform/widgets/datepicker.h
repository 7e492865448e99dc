#pragma once

#include "formatsettings.h"

#include <QDateEdit>
#include <QtGlobal>

// A date picker: an edit box showing the day in the short date format of its settings, with
// a drop-down calendar. It holds a full date and time (milliseconds since 30 December 1899,
// see datetimetext.h); the box and the calendar change only the day, so a time of day set
// through setDateTime() survives the user's picking.
//
// It is one stop in the window's tab order: Tab and Shift+Tab leave it at once. Entered by
// either, it selects its first part; a click selects the part under the mouse. Inside it,
// Left and Right select the part before or after (day, month, year), as does the date
// separator typed; Up and Down step the part, and digits replace it. A part typed to its
// end hands on to the next by itself, so the separator or Right typed just after that is
// taken as that same move, not as one more: "15/03/2024" and "15032024" give the same day
// however the picker was entered.
// It keeps the width it is given: its font is its parent's, narrowed where needed (the same
// height, less wide) so that the widest day of the display format shows whole in the box.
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

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  bool isSeparator(const QString &typed) const;
  void selectPart(int index);
  int partAt(int cursorPosition) const;
  void fitTextToWidth();
  void showDay();
  void takeDayFromBox(const QDate &day);

  qint64 m_dateTime = 0;
  bool m_showing = false; // the box is being set from m_dateTime, not by the user
  int m_movedOnTo = -1;   // the part the last key reached by completing the one before, or -1
};
