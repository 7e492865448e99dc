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
  qint64 largestBytes = 0;      // the size of the largest of them
};

// Fewer bytes than a log line takes on average, so that the rows of the files in range
// rarely outgrow the room set aside for them from the files' sizes.
constexpr qint64 bytesPerRowAtLeast = 48;

// The plan for `files` (as the finder lists them) between the days `from` and `to`.
RefreshPlan planRefresh(const QStringList &files, qint64 from, qint64 to, const FormatSettings &fs);

// Refuses, before anything is read, a load that would run out of memory or address space.
void checkMemoryFor(const RefreshPlan &plan);

// Address space held while rows are posted for what showing them takes at the end: the date
// order, the merge's scratch, the threads that make the order, and the grid's row header.
// Near an address-space limit the posting could otherwise take the last of it, and then the
// grid, which cannot survive a failed allocation, could not show the rows, and a thread pool
// whose thread cannot start loses its task and waits for ever; released, it makes that
// room. It is never written, so it takes no memory.
class RoomToShow {
public:
  // Room for `rows` rows in all; throws std::bad_alloc, having released the room it held.
  void growFor(qint64 rows);
  void release();
  ~RoomToShow() { release(); }

  // Each thread that makes the order takes its address space, and then there are the message
  // box and the repainting of the window after a failure.
  static qint64 bytesFor(qint64 rows);

private:
  void *m_room = nullptr;
  qint64 m_rows = 0; // the rows the room is for
};
