#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// brellin-bench --folder DIR --from YYYY-MM-DD --to YYYY-MM-DD [--filter TEXT] [--repeat N]
struct BenchOptions {
  QString folder;
  qint64 from = 0; // midnight of the day, datetime milliseconds
  qint64 to = 0;
  QString filter; // empty: no filter typed
  int repeat = 1;
};

// The options, or nothing (with the reason in `error`) when the arguments are not usable.
std::optional<BenchOptions> parseBenchOptions(const QStringList &arguments, QString &error);

extern const char *const benchUsage;
