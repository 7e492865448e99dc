// What a refresh will read, and whether the memory left to the process can hold it.
#include "refreshplan.h"

#include "availablememory.h"
#include "errors.h"
#include "filenames.h"
#include "logfiledate.h"
#include "virtualtable.h"

#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// The average log line, when no line was sampled.
constexpr qint64 typicalLineBytes = 84;

// The address space a worker thread takes: its stack and, at its first allocation, a heap of
// the C library's allocator (8 MB and 64 MB on Linux).
constexpr qint64 addressSpacePerThread = qint64(8 + 64) * 1024 * 1024;

// Address space loading takes besides its memory: the room to show the rows, held while
// they are added, and the loader's threads.
qint64 addressSpaceToLoad(const RefreshPlan &plan) {
  return memoryToLoad(plan) + AddressSpaceForShowing::bytesFor(expectedRows(plan)) +
         QThread::idealThreadCount() * addressSpacePerThread;
}

// Bytes sampled from the start of each of a few files.
constexpr qint64 sampleBytesPerFile = 64 * 1024;
constexpr size_t sampledFiles = 8;

// The lines that start in the first bytes of the file at `path`, and how many bytes they take.
void sampleLines(const QString &path, RefreshPlan &plan) {
  const filenames::Descriptor file(filenames::openPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0)
    return;
  QByteArray bytes(sampleBytesPerFile, Qt::Uninitialized);
  const ssize_t got = pread(file.get(), bytes.data(), size_t(bytes.size()), 0);
  if (got <= 0)
    return;
  bytes.truncate(got);
  const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  const int step = utf16 ? 2 : 1;
  const int low = bytes.startsWith("\xFE\xFF") ? 1 : 0; // where a unit's low byte is
  const auto unit = [&](qsizetype i) {
    return utf16 ? (bytes[i + 1 - low] == 0 ? bytes[i + low] : 'x') : bytes[i];
  };
  qint64 lines = 0;
  const qsizetype end = bytes.size() / step * step;
  for (qsizetype i = 0; i < end; i += step)
    lines += unit(i) == '\n' || (unit(i) == '\r' && (i + step >= end || unit(i + step) != '\n'));
  if (got < sampleBytesPerFile && end > 0 && unit(end - step) != '\n' && unit(end - step) != '\r')
    ++lines; // the whole file, whose last line has no break
  plan.sampleLines += lines;
  plan.sampleBytes += got;
}

} // namespace

qint64 expectedRows(const RefreshPlan &plan) {
  if (plan.sampleLines == 0)
    return (plan.inRangeBytes + typicalLineBytes - 1) / typicalLineBytes;
  return qint64(double(plan.inRangeBytes) * double(plan.sampleLines) / double(plan.sampleBytes)) +
         1;
}

qint64 memoryToLoad(const RefreshPlan &plan) {
  // A byte of a file is a byte of text in a single-byte code page and in UTF-16, and up to two
  // in UTF-8 beyond ASCII, which is rare in logs; a tenth more covers what the allocator keeps
  // around the texts. The rows that readers hold until they are added take less than what
  // each row takes only afterwards (its place in the date order and the filtered view).
  return plan.inRangeBytes + plan.inRangeBytes / 10 +
         expectedRows(plan) * VirtualTable::memoryPerRow + processMemory;
}

qint64 AddressSpaceForShowing::bytesFor(qint64 rows) {
  return QThread::idealThreadCount() * addressSpacePerThread + 16 * 1024 * 1024 +
         rows * VirtualTable::memoryPerRow;
}

void AddressSpaceForShowing::growFor(qint64 rows) {
  if (m_room && rows <= m_rows)
    return;
  // Room for a quarter more rows at least: mapping and unmapping the room for every file
  // would slow the refresh noticeably.
  const qint64 capacity = std::max(rows, m_rows + m_rows / 4);
  release();
  m_room = ::operator new(size_t(bytesFor(capacity)));
  m_rows = capacity;
}

void AddressSpaceForShowing::release() {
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
      plan.inRange.push_back({path, std::move(date), size});
    }
  }
  // Files spread over the range, as logs of one kind lie side by side.
  const size_t inRange = plan.inRange.size();
  const size_t step = std::max<size_t>(1, inRange / sampledFiles);
  // A file whose size is 0 has no lines to count, and one that is no regular file (a pipe,
  // a device) is not opened before its turn comes.
  for (size_t k = 0; k < inRange; k += step)
    if (plan.inRange[k].bytes > 0)
      sampleLines(plan.inRange[k].path, plan);
  return plan;
}
