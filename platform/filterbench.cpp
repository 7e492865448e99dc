/*
 * Times a VirtualTable applying a filter expression over several runs, keeps the best and median
 * of the sorted times, then restores the filter text and on/off state it found.
 */
#include "filterbench.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

FilterTiming timeFilter(VirtualTable &table, const QString &expression, int repeat) {
  const QString savedFilter = table.Filter();
  const bool savedFiltered = table.Filtered();
  FilterTiming timing;
  timing.rows = table.RecordCount();
  std::vector<double> ms;
  // At least one run is made, so ms is never empty below.
  for (int run = 0; run < std::max(repeat, 1); ++run) {
    // Off and empty first: setting the same expression again would change nothing.
    table.setFiltered(false);
    table.setFilter(QString());
    QElapsedTimer timer;
    timer.start();
    table.setFilter(expression);
    table.setFiltered(true);
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    timing.visible = table.visibleCount();
  }
  std::sort(ms.begin(), ms.end());
  timing.bestMs = ms.front();
  // With an even count this is the upper middle time: index 2 of 4.
  timing.medianMs = ms[ms.size() / 2];
  timing.rowsPerSecond = timing.medianMs > 0 ? double(timing.rows) / (timing.medianMs / 1e3) : 0;
  table.setFiltered(false);
  table.setFilter(savedFilter);
  table.setFiltered(savedFiltered);
  return timing;
}
