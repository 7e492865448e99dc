/*
 * Turns the bench's command line into BenchOptions. After the program name, arguments are read in
 * name-value pairs and each is checked as it comes. The first bad one ends parsing, with the
 * reason left in the caller's error string.
 */
#include "benchoptions.h"

#include "datetimetext.h"

#include <QDate>

const char *const benchUsage =
    "usage: brellin-bench --folder DIR --from YYYY-MM-DD --to YYYY-MM-DD [--filter TEXT] "
    "[--repeat N]\n";

namespace {

// Text that QDate cannot read, or a day that QDate accepts but the datetime check refuses, gives
// no value.
std::optional<qint64> parseDay(const QString &text) {
  const QDate day = QDate::fromString(text, Qt::ISODate);
  if (!day.isValid() || !datetime::isValidDate(day.year(), day.month(), day.day()))
    return std::nullopt;
  return datetime::encodeDate(day.year(), day.month(), day.day());
}

} // namespace

std::optional<BenchOptions> parseBenchOptions(const QStringList &arguments, QString &error) {
  BenchOptions options;
  bool hasFrom = false, hasTo = false;
  // Index 0, the program name, is skipped. Every option takes a value, so a name standing last
  // fails here, an unknown one included, before its name is checked.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &name = arguments[i];
    if (i + 1 >= arguments.size()) {
      error = QStringLiteral("%1 needs a value").arg(name);
      return std::nullopt;
    }
    const QString value = arguments[++i];
    if (name == QLatin1String("--folder")) {
      options.folder = value;
    } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
      const std::optional<qint64> day = parseDay(value);
      if (!day) {
        error = QStringLiteral("%1: \"%2\" is not a day YYYY-MM-DD").arg(name, value);
        return std::nullopt;
      }
      (name == QLatin1String("--from") ? options.from : options.to) = *day;
      (name == QLatin1String("--from") ? hasFrom : hasTo) = true;
    } else if (name == QLatin1String("--filter")) {
      options.filter = value;
    } else if (name == QLatin1String("--repeat")) {
      bool ok = false;
      // Text that is not a number, or "0" and "-3", which parse but fall below one, are refused.
      options.repeat = value.toInt(&ok);
      if (!ok || options.repeat < 1) {
        error = QStringLiteral("--repeat: \"%1\" is not a count of one or more").arg(value);
        return std::nullopt;
      }
    } else {
      error = QStringLiteral("unknown option %1").arg(name);
      return std::nullopt;
    }
  }
  // Checked only after every argument is read, so options may come in any order; filter and repeat
  // keep their defaults.
  if (options.folder.isEmpty() || !hasFrom || !hasTo) {
    error = QStringLiteral("--folder, --from and --to are required");
    return std::nullopt;
  }
  return options;
}
