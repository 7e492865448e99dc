// brellin-estimate DIR FROM TO: the memory that the check before a refresh expects loading the
// *.log files below DIR dated FROM to TO (yyyy-mm-dd) to take at its peak, beside the figures
// it comes from. Print it next to brellin-bench's peak_rss_mb for the same folder.

#include "BWFileFinder.h"
#include "datetimetext.h"
#include "refreshplan.h"
#include "virtualtable.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QDate from = QDate::fromString(args.value(2), Qt::ISODate);
  const QDate to = QDate::fromString(args.value(3), Qt::ISODate);
  if (args.size() != 4 || !from.isValid() || !to.isValid()) {
    std::fprintf(stderr, "usage: brellin-estimate DIR FROM TO (days as yyyy-mm-dd)\n");
    return 2;
  }
  TBWFileFinder finder;
  finder.SetPath(args[1]);
  finder.SetInSubFolders(true);
  finder.SetFileMask(QStringLiteral("*.log"));
  const QStringList files = finder.SearchForFiles();
  const auto day = [](QDate d) { return datetime::encodeDate(d.year(), d.month(), d.day()); };
  const RefreshPlan plan = planRefresh(files, day(from), day(to), FormatSettings::system());
  const qint64 rows = expectedRows(plan);
  std::printf("bytes=%lld expected_rows=%lld row_bytes=%lld estimate_mb=%.0f\n",
              qlonglong(plan.inRangeBytes), qlonglong(rows), qlonglong(VirtualTable::memoryPerRow),
              double(memoryToLoad(plan)) / 1048576.0);
  return 0;
}
