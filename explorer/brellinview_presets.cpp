// The date-range presets of the drop-down `comb`: each sets both pickers to whole days and,
// with "Auto search" ticked, reloads at once.
#include "brellinview.h"

#include "datepicker.h"
#include "datetimetext.h"
#include "kvdtools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// The end of a range is the last whole second of its day.
constexpr qint64 endOfDayMs = 86'399'000;

// The day before the first of the given month; the month may run one past December.
qint64 dayBeforeFirstOf(int year, int month) {
  if (month > 12) {
    ++year;
    month -= 12;
  }
  return datetime::encodeDate(year, month, 1) - datetime::msPerDay;
}

} // namespace

void Tacc_explorer_::combChange(QObject *) {
  if (isBlank(comb->currentText()))
    return;

  int Y = 0, M = 0, D = 0;
  datetime::decodeDate(appclock::now(), Y, M, D);
  // "Always" starts on a fixed day; it is made directly, not read from a text, so that the
  // computer's date settings cannot stop the presets.
  const qint64 always = datetime::encodeDate(2000, 1, 1);

  // The end picker gets today first; the presets that end elsewhere set it again below.
  date_to->setDate(appclock::now());

  switch (comb->currentIndex()) {
  case 0: // "Always"
    date_from->setDate(always);
    break;
  case 1: // "Today"
    date_from->setDate(appclock::now());
    break;
  case 2: // "Yesterday"
    date_from->setDate(appclock::now() - datetime::msPerDay);
    date_to->setDate(appclock::now() - datetime::msPerDay);
    break;
  case 3: // "The day before yesterday"
    date_from->setDate(appclock::now() - 2 * datetime::msPerDay);
    date_to->setDate(appclock::now() - 2 * datetime::msPerDay);
    break;
  case 4: // "Current month"
    date_from->setDate(datetime::encodeDate(Y, M, 1));
    break;
  case 5: // "Previous month"
    date_from->setDate(M == 1 ? datetime::encodeDate(Y - 1, 12, 1)
                              : datetime::encodeDate(Y, M - 1, 1));
    date_to->setDate(dayBeforeFirstOf(Y, M));
    break;
  case 6: // "This year"
    date_from->setDate(datetime::encodeDate(Y, 1, 1));
    break;
  case 7: // "Same month last year"
    date_from->setDate(datetime::encodeDate(Y - 1, M, 1));
    date_to->setDate(datetime::encodeDate(Y - 1, M, datetime::daysInMonth(Y - 1, M)));
    break;
  case 8: // "Last year"
    date_from->setDate(datetime::encodeDate(Y - 1, 1, 1));
    date_to->setDate(dayBeforeFirstOf(Y, 1));
    break;
  case 9:  // "1st quarter"
  case 10: // "2nd quarter"
  case 11: // "3rd quarter"
  case 12: // "4th quarter"
  {
    const int firstMonth = 1 + 3 * (comb->currentIndex() - 9);
    date_from->setDate(datetime::encodeDate(Y, firstMonth, 1));
    date_to->setDate(dayBeforeFirstOf(Y, firstMonth + 3));
    break;
  }
  case 13: // "1st quarter last year"
  case 14: // "2nd quarter last year"
  case 15: // "3rd quarter last year"
  case 16: // "4th quarter last year"
  {
    const int firstMonth = 1 + 3 * (comb->currentIndex() - 13);
    date_from->setDate(datetime::encodeDate(Y - 1, firstMonth, 1));
    date_to->setDate(dayBeforeFirstOf(Y - 1, firstMonth + 3));
    break;
  }
  default:
    break;
  }

  date_from->setDateTime(date_from->Date());
  date_to->setDateTime(date_to->Date() + endOfDayMs);

  if (auto_search->isChecked())
    go_search->click();
}
