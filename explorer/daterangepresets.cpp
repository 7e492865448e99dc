#include "daterangepresets.h"

#include "datetimetext.h"

namespace {

qint64 daysAgo(int days) { return appclock::now() - days * datetime::msPerDay; }

// The day before the first of the given month; the month may run one past December.
qint64 dayBeforeFirstOf(int year, int month) {
  if (month > 12) {
    ++year;
    month -= 12;
  }
  return datetime::encodeDate(year, month, 1) - datetime::msPerDay;
}

// Calendar quarter 1 to 4 of the given year, whatever today's month is.
PresetRange quarter(int year, int number) {
  const int firstMonth = 1 + 3 * (number - 1);
  return {datetime::encodeDate(year, firstMonth, 1), dayBeforeFirstOf(year, firstMonth + 3)};
}

using datetime::encodeDate;

constexpr DateRangePreset presets[] = {
    // A fixed first day, made directly rather than read from a date text, so that no date
    // setting of the computer can stop the presets.
    {"Always",
     [](int, int) {
       return PresetRange{encodeDate(2000, 1, 1), {}};
     }},
    {"Today",
     [](int, int) {
       return PresetRange{daysAgo(0), {}};
     }},
    {"Yesterday",
     [](int, int) {
       return PresetRange{daysAgo(1), daysAgo(1)};
     }},
    {"The day before yesterday",
     [](int, int) {
       return PresetRange{daysAgo(2), daysAgo(2)};
     }},
    {"Current month",
     [](int y, int m) {
       return PresetRange{encodeDate(y, m, 1), {}};
     }},
    {"Previous month",
     [](int y, int m) {
       return PresetRange{m == 1 ? encodeDate(y - 1, 12, 1) : encodeDate(y, m - 1, 1),
                          dayBeforeFirstOf(y, m)};
     }},
    {"This year",
     [](int y, int) {
       return PresetRange{encodeDate(y, 1, 1), {}};
     }},
    {"Same month last year",
     [](int y, int m) {
       return PresetRange{encodeDate(y - 1, m, 1),
                          encodeDate(y - 1, m, datetime::daysInMonth(y - 1, m))};
     }},
    {"Last year",
     [](int y, int) {
       return PresetRange{encodeDate(y - 1, 1, 1), dayBeforeFirstOf(y, 1)};
     }},
    {"1st quarter", [](int y, int) { return quarter(y, 1); }},
    {"2nd quarter", [](int y, int) { return quarter(y, 2); }},
    {"3rd quarter", [](int y, int) { return quarter(y, 3); }},
    {"4th quarter", [](int y, int) { return quarter(y, 4); }},
    {"1st quarter last year", [](int y, int) { return quarter(y - 1, 1); }},
    {"2nd quarter last year", [](int y, int) { return quarter(y - 1, 2); }},
    {"3rd quarter last year", [](int y, int) { return quarter(y - 1, 3); }},
    {"4th quarter last year", [](int y, int) { return quarter(y - 1, 4); }},
};

} // namespace

std::span<const DateRangePreset> dateRangePresets() { return presets; }

QStringList dateRangePresetNames() {
  QStringList names;
  for (const DateRangePreset &preset : presets)
    names << QString::fromLatin1(preset.name);
  return names;
}
