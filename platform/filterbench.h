#pragma once

#include "virtualtable.h"

#include <QString>

// For the benchmark: how long the table takes to apply a filter expression (parsing it
// and testing every row), measured `repeat` times on the table as it stands.
struct FilterTiming {
  qsizetype rows = 0;    // rows in the table
  qsizetype visible = 0; // rows the filter lets through
  double bestMs = 0;
  double medianMs = 0;
  double rowsPerSecond = 0; // from the median
};

// Leaves the table's own filter as it was.
FilterTiming timeFilter(VirtualTable &table, const QString &expression, int repeat);
