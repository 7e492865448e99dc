// The date-range presets of the drop-down `comb`, taken from their table
// (daterangepresets.h): each sets both pickers to whole days and, with "Auto search" ticked,
// reloads at once.
#include "brellinview.h"

#include "datepicker.h"
#include "daterangepresets.h"
#include "datetimetext.h"
#include "kvdtools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

// The end of a range is the last whole second of its day.
constexpr qint64 endOfDayMs = 86'399'000;

} // namespace

void Tacc_explorer_::combChange(QObject *) {
  if (isBlank(comb->currentText()))
    return;

  int Y = 0, M = 0, D = 0;
  datetime::decodeDate(appclock::now(), Y, M, D);

  // The end picker gets today first; the presets that end elsewhere set it again.
  date_to->setDate(appclock::now());

  const auto presets = dateRangePresets();
  const qsizetype index = comb->currentIndex();
  if (index >= 0 && index < qsizetype(presets.size())) {
    const PresetRange range = presets[index].range(Y, M);
    date_from->setDate(range.from);
    if (range.to)
      date_to->setDate(*range.to);
  }

  date_from->setDateTime(date_from->Date());
  date_to->setDateTime(date_to->Date() + endOfDayMs);

  if (auto_search->isChecked())
    go_search->click();
}
