#pragma once

#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <span>

// The date-range presets of the drop-down `comb`: one table of each preset's name and range,
// from which both the box's items and `combChange` are taken, so that the two cannot fall
// out of step.

// A preset's first and last day, each at midnight; no last day means the range ends today.
struct PresetRange {
  qint64 from = 0;
  std::optional<qint64> to;
};

struct DateRangePreset {
  const char *name; // the box's item text
  // The range for today's year and month; a preset that counts from today itself reads the
  // clock (appclock::now) again for each end.
  PresetRange (*range)(int year, int month);
};

// Every preset, in the box's order.
std::span<const DateRangePreset> dateRangePresets();

// The box's items: the presets' names in order.
QStringList dateRangePresetNames();
