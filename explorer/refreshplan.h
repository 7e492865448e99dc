#pragma once

#include "formatsettings.h"
#include "logloader.h"

#include <QStringList>
#include <exception>
#include <vector>

// The files of one refresh as the one-after-another reading meets them: each file's date
// from its name, up to the first name that gives none, and the files in range, which are
// the only ones read.
struct RefreshPlan {
  std::vector<LogLoader::File> inRange;
  std::vector<bool> read;       // by listed file, up to the failing name
  std::exception_ptr nameError; // the failing name's conversion error, if any
  qint64 inRangeBytes = 0;      // the sizes of the files in range
  // The lines of a sample of the files in range and the bytes they take: how many rows their
  // bytes make (0 lines: no sample, so an average log line is assumed).
  qint64 sampleLines = 0;
  qint64 sampleBytes = 0;
};

// The plan for `files` (as the finder lists them) between the days `from` and `to`. The
// beginnings of a few files in range are read for the length of their lines.
RefreshPlan planRefresh(const QStringList &files, qint64 from, qint64 to, const FormatSettings &fs);

// What the process takes besides its logs while it loads and shows them: the program, the
// toolkit and the fonts, the grid's painting, the threads' stacks.
constexpr qint64 processMemory = 64 * 1024 * 1024;

// The rows the plan's files are likely to hold, from the sample's lines.
qint64 expectedRows(const RefreshPlan &plan);

// The memory that loading and showing the plan's files is expected to take at its peak: their
// texts, each row's cost (VirtualTable::memoryPerRow) and the rest of the process.
qint64 memoryToLoad(const RefreshPlan &plan);

// Refuses, before anything is read, a load that would run out of memory or address space
// (availablememory.h: the figures tests fix).
void checkMemoryFor(const RefreshPlan &plan);

// Address space held back while rows are added, for what showing them takes at the end: the
// date order, the merge's scratch and the threads that make the order.
// Near an address-space limit the adding could otherwise take the last of it, and then the
// grid, which cannot survive a failed allocation, could not show the rows, and a thread pool
// whose thread cannot start loses its task and waits for ever; released, it makes that
// room. It is never written, so it takes no memory.
class AddressSpaceForShowing {
public:
  // Room for `rows` rows in all; throws std::bad_alloc, having released the room it held.
  void growFor(qint64 rows);
  void release();
  ~AddressSpaceForShowing() { release(); }

  // Each thread that makes the order takes its address space, and then there are the message
  // box and the repainting of the window after a failure.
  static qint64 bytesFor(qint64 rows);

private:
  void *m_room = nullptr;
  qint64 m_rows = 0; // the rows the room is for
};
