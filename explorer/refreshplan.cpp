// What a refresh will read, and whether the memory left to the process can hold it.
#include "refreshplan.h"

#include "availablememory.h"
#include "errors.h"
#include "filenames.h"
#include "logfiledate.h"
#include "virtualtable.h"

#include <QThread>

#include <algorithm>
#include <new>

namespace {

// Memory a row takes besides its text: its record in the table, its place in the date order
// and in the merge's scratch while the order is made, and its section of the grid's row
// header.
constexpr qint64 memoryPerRow = sizeof(LogRow) + 3 * sizeof(quint32) + 8;

// At most the rows of a text of `bytes`, as far as a memory estimate goes.
qint64 rowsIn(qint64 bytes) { return (bytes + bytesPerRowAtLeast - 1) / bytesPerRowAtLeast; }

// The address space a worker thread takes: its stack and, at its first allocation, a heap of
// the C library's allocator (8 MB and 64 MB on Linux).
constexpr qint64 addressSpacePerThread = qint64(8 + 64) * 1024 * 1024;

// What loading the files in range takes: their texts (a byte of a file is a byte of text in a
// single-byte code page and in UTF-16, and up to two in UTF-8 beyond ASCII) and their rows,
// and while a file is handed over its rows are held twice, by the reader and by the table.
qint64 memoryToLoad(const RefreshPlan &plan) {
  return plan.inRangeBytes + rowsIn(plan.inRangeBytes) * memoryPerRow +
         rowsIn(plan.largestBytes) * qint64(sizeof(LogRow));
}

// Address space loading takes besides its memory: the room to show the rows, held while
// they are posted, and the loader's threads.
qint64 addressSpaceToLoad(const RefreshPlan &plan) {
  return memoryToLoad(plan) + RoomToShow::bytesFor(rowsIn(plan.inRangeBytes)) +
         QThread::idealThreadCount() * addressSpacePerThread;
}

} // namespace

qint64 RoomToShow::bytesFor(qint64 rows) {
  return QThread::idealThreadCount() * addressSpacePerThread + 16 * 1024 * 1024 +
         rows * memoryPerRow;
}

void RoomToShow::growFor(qint64 rows) {
  if (m_room && rows <= m_rows)
    return;
  // Room for a quarter more rows at least: mapping and unmapping the room for every file
  // would slow the refresh noticeably.
  const qint64 capacity = std::max(rows, m_rows + m_rows / 4);
  release();
  m_room = ::operator new(size_t(bytesFor(capacity)));
  m_rows = capacity;
}

void RoomToShow::release() {
  ::operator delete(m_room);
  m_room = nullptr;
  m_rows = 0;
}

void checkMemoryFor(const RefreshPlan &plan) {
  const auto refuse = [&](const char *what, qint64 needed, qint64 available) {
    if (needed > available)
      throw PlatformError(
          QStringLiteral("Not enough %1 to load the logs in range: %2 of logs need about %3, "
                         "and %4 is available.")
              .arg(QLatin1String(what), dataSizeText(plan.inRangeBytes), dataSizeText(needed),
                   dataSizeText(available)));
  };
  refuse("memory", memoryToLoad(plan), availablememory::bytes());
  refuse("address space", addressSpaceToLoad(plan), availablememory::addressSpace());
}

RefreshPlan planRefresh(const QStringList &files, qint64 from, qint64 to,
                        const FormatSettings &fs) {
  RefreshPlan plan;
  for (const QString &path : files) {
    LogDate date;
    try {
      date = readLogDate(logFileDateText(path), fs);
    } catch (const ConversionError &) {
      plan.nameError = std::current_exception();
      break;
    }
    const bool inRange = from <= date.dateTimeMs && date.dateTimeMs <= to;
    plan.read.push_back(inRange);
    if (inRange) {
      const qint64 size = filenames::regularFileSize(path);
      plan.inRangeBytes += size;
      plan.largestBytes = qMax(plan.largestBytes, size);
      plan.inRange.push_back({path, std::move(date)});
    }
  }
  return plan;
}
