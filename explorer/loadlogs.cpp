#include "loadlogs.h"

#include "availablememory.h"
#include "bigblocks.h"
#include "virtualtable.h"

#include <exception>
#include <new>

qint32 loadLogs(VirtualTable &table, const RefreshPlan &plan, const FormatSettings &fs,
                const char16_t *codePage, const std::function<void()> &fileDone, qint64 partBytes) {
  // The table was emptied, so the memory of the last refresh's rows counts as free.
  checkMemoryFor(plan);
  mapBigBlocksApart();
  availablememory::MemoryBudget budget(availablememory::bytes() - processMemory);
  const auto take = [&](qint64 bytes) {
    if (!budget.take(bytes))
      throw std::bad_alloc();
  };
  // An eighth more than the sample foresees: room never written takes no memory, whereas
  // rows outgrowing their room are copied whole, the old and the new room held at once.
  const qint64 expected = expectedRows(plan);
  table.reserveRows(expected + expected / 8);
  // The loader's threads start first: a thread that cannot start would lose its file.
  LogLoader loader(plan.inRange, fs, codePage, &budget, partBytes);
  AddressSpaceForShowing room;
  room.growFor(0);
  qint32 rows = 0;
  for (const bool read : plan.read) {
    if (read) {
      // A file that cannot be read whole posts no rows: what its first parts posted goes.
      const qsizetype rowsBefore = table.RecordCount(), textsBefore = table.textCount();
      for (LogLoader::Part part{0, false}; !part.last;) {
        part = loader.takeNext();
        const LogFileContents &contents = *part.contents;
        if (contents.error && !contents.text) {
          table.truncate(rowsBefore, textsBefore);
          std::rethrow_exception(contents.error);
        }
        take(qint64(contents.rows.size()) * VirtualTable::memoryPerRow);
        room.growFor(rows + qint64(contents.rows.size()));
        // The rows before a line whose time does not read are posted; that line is abandoned.
        table.appendText(contents.text, contents.rows);
        rows += qint32(contents.rows.size());
        if (contents.error)
          std::rethrow_exception(contents.error);
      }
    }
    fileDone();
  }
  if (plan.nameError)
    std::rethrow_exception(plan.nameError);
  return rows;
}
