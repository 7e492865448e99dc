#include "datepicker.h"

#include "datetimetext.h"
#include "narrowfont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

#include <utility>

namespace {

const QDate dayZero(1899, 12, 30);

QDate toQDate(qint64 dateTimeMs) {
  return dayZero.addDays(datetime::dateOf(dateTimeMs) / datetime::msPerDay);
}

qint64 fromQDate(const QDate &day) { return dayZero.daysTo(day) * datetime::msPerDay; }

// A line edit keeps this much room either side of its text, and one pixel more for the
// cursor; a text wider than the rest scrolls, hiding its beginning.
constexpr int lineEditMargin = 2;
// The width of the widest day in `format`: every month, and two-digit days falling on
// every day of the week, since names of months and days differ in width.
int widestDayWidth(const QFontMetrics &metrics, const QLocale &locale, const QString &format) {
  int widest = 0;
  for (int month = 1; month <= 12; ++month)
    for (int day = 22; day <= 28; ++day)
      widest =
          qMax(widest, metrics.horizontalAdvance(locale.toString(QDate(2028, month, day), format)));
  return widest;
}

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
  lineEdit()->installEventFilter(this);
}

void DatePicker::setFormatSettings(const FormatSettings &settings) {
  const QSignalBlocker quiet(this);
  setDisplayFormat(settings.shortDateFormat);
  fitTextToWidth();
}

bool DatePicker::event(QEvent *event) {
  if (event->type() == QEvent::FocusOut)
    m_movedOnTo = -1; // a move made by typing is the user's next move only while typing
  // Tab and Shift+Tab go to the next or previous control at once, not to the next part of
  // the date; the arrow keys and the separator still do that.
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab &&
                                  !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QDateEdit::event(event);
}

// Entered backwards, the base selects the last part, so a date typed from its start would
// land in the year: it is entered as forwards, at the first part.
void DatePicker::focusInEvent(QFocusEvent *event) {
  if (event->reason() == Qt::BacktabFocusReason) {
    QFocusEvent forwards(event->type(), Qt::TabFocusReason);
    QDateEdit::focusInEvent(&forwards);
    return;
  }
  QDateEdit::focusInEvent(event);
}

// A click leaves only a cursor in the box, and digits typed at a bare cursor are inserted
// into the part rather than replacing it: the click selects the part under the mouse, as
// Tab and the arrows select theirs. A drag that selected text is left as it is.
bool DatePicker::eventFilter(QObject *watched, QEvent *event) {
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    lineEdit()->event(event); // the box places its cursor first
    if (!lineEdit()->hasSelectedText()) {
      m_movedOnTo = -1;
      selectPart(partAt(lineEdit()->cursorPosition()));
    }
    return true;
  }
  return QDateEdit::eventFilter(watched, event);
}

void DatePicker::keyPressEvent(QKeyEvent *event) {
  const bool movedOn = std::exchange(m_movedOnTo, -1) == currentSectionIndex();
  const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
  const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
  if ((plain && arrow) || isSeparator(event->text())) {
    const bool forward = event->key() != Qt::Key_Left;
    if (!(movedOn && forward))
      selectPart(currentSectionIndex() + (forward ? 1 : -1));
    event->accept();
    return;
  }
  const int part = currentSectionIndex();
  QDateEdit::keyPressEvent(event);
  const QString typed = event->text();
  if (!typed.isEmpty() && typed.at(0).isLetterOrNumber() && currentSectionIndex() != part)
    m_movedOnTo = currentSectionIndex();
}

// A character that stands between the parts in the display format.
bool DatePicker::isSeparator(const QString &typed) const {
  return typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isLetterOrNumber() &&
         displayFormat().contains(typed.at(0));
}

void DatePicker::selectPart(int index) {
  if (index < 0 || index >= sectionCount())
    return;
  setCurrentSectionIndex(index);
  setSelectedSection(sectionAt(index));
}

// The part (a run of digits or letters in the box) that a cursor position touches: a cursor
// at the end of a part belongs to it, one at the start of the next to that one.
int DatePicker::partAt(int cursorPosition) const {
  const QString shown = lineEdit()->text();
  int part = -1;
  for (int i = 0; i < shown.size(); ++i) {
    const bool inPart = shown.at(i).isLetterOrNumber();
    if (inPart && (i == 0 || !shown.at(i - 1).isLetterOrNumber()))
      ++part; // a part starts at i
    if (!inPart && i >= cursorPosition)
      break; // the cursor is at or before the end of the part counted last
    if (inPart && i >= cursorPosition)
      break; // the cursor is at the start of, or inside, this part
  }
  return qBound(0, part, sectionCount() - 1);
}

void DatePicker::resizeEvent(QResizeEvent *event) {
  QDateEdit::resizeEvent(event); // places the edit field
  fitTextToWidth();
}

void DatePicker::fitTextToWidth() {
  const QFont font = parentWidget() ? parentWidget()->font() : QApplication::font(this);
  const int room = qMax(0, lineEdit()->contentsRect().width() - 2 * lineEditMargin - 1);
  const QFont fitted = narrowedToFit(font, room, [this](const QFontMetrics &metrics) {
    return widestDayWidth(metrics, locale(), displayFormat());
  });
  if (this->font() != fitted)
    setFont(fitted);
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
  if (m_showing || !day.isValid())
    return;
  m_dateTime = fromQDate(day) + datetime::timeOf(m_dateTime);
}
