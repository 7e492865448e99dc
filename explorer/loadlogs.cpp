#include "loadlogs.h"

#include "availablememory.h"
#include "bigblocks.h"
#include "virtualtable.h"

#include <exception>
#include <memory>
#include <new>
#include <span>

namespace {

// What a row takes beyond its record only once the rows are sorted and shown.
constexpr qint64 endMemoryPerRow = VirtualTable::memoryPerRow - qint64(sizeof(LogRow));

} // namespace

qint32 loadLogs(VirtualTable &table, const RefreshPlan &plan, const FormatSettings &fs,
                const char16_t *codePage, const std::function<void()> &fileDone, qint64 partBytes) {
  // The table was emptied, so the memory of the last refresh's rows counts as free.
  checkMemoryFor(plan);
  mapBigBlocksApart();
  availablememory::MemoryBudget budget(availablememory::bytes() - processMemory);
  const auto check = [](bool taken) {
    if (!taken)
      throw std::bad_alloc();
  };
  // The end's share of the rows foreseen is set aside now, that of any more as they come.
  const qint64 expected = expectedRows(plan);
  qint64 rowsSetAsideFor = expected;
  check(budget.setAside(expected * endMemoryPerRow));
  // An eighth more than the sample foresees: room never written takes no memory, whereas
  // rows outgrowing their room are copied whole, the old and the new room held at once.
  table.reserveRows(expected + expected / 8);
  // What adding `added` rows to the table takes: their records, and for a moment the old
  // room of the rows already there if the table has to move them.
  const auto addRows = [&](std::shared_ptr<const LogText> text, std::span<const LogRow> added) {
    const qint64 count = qint64(added.size()), before = table.RecordCount();
    check(budget.take(count * qint64(sizeof(LogRow))));
    if (before + count > rowsSetAsideFor) {
      check(budget.setAside((before + count - rowsSetAsideFor) * endMemoryPerRow));
      rowsSetAsideFor = before + count;
    }
    const qint64 moved = before + count > table.rowCapacity() ? before * qint64(sizeof(LogRow)) : 0;
    check(budget.borrow(moved));
    table.appendText(std::move(text), added);
    budget.giveBackBorrowed(moved);
  };
  // The loader's threads start first: a thread that cannot start would lose its file.
  LogLoader loader(plan.inRange, fs, codePage, &budget, partBytes);
  AddressSpaceForShowing room;
  room.growFor(0);
  qint32 rows = 0;
  for (const bool read : plan.read) {
    if (read) {
      // A file that cannot be read whole adds no rows: what its first parts added goes.
      const qsizetype rowsBefore = table.RecordCount(), textsBefore = table.textCount();
      for (LogLoader::Part part{0, false}; !part.last;) {
        part = loader.takeNext();
        const LogFileContents &contents = *part.contents;
        if (contents.error && !contents.text) {
          table.truncate(rowsBefore, textsBefore);
          std::rethrow_exception(contents.error);
        }
        room.growFor(rows + qint64(contents.rows.size()));
        // The rows before a line whose time cannot be read are added; that line is abandoned.
        addRows(contents.text, contents.rows);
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
