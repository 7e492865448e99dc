// "Refresh": every log file below the chosen folder whose name dates it inside the two
// pickers' days becomes rows of the table, one row per line.
#include "brellinview.h"

#include "BWFileFinder.h"
#include "availablememory.h"
#include "codepage.h"
#include "datepicker.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "errors.h"
#include "filenames.h"
#include "kvdtools.h"
#include "logfiledate.h"
#include "logloader.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <exception>
#include <new>

namespace {

// The bottom bar counts through the files: it steps after every file, read or skipped, and
// goes back to 0 after the last. The refresh gives the event loop no turn, so the bar is
// repainted at once whenever its filled share in whole percent changes.
class FileProgress {
public:
  FileProgress(QProgressBar *bar, qsizetype files) : m_bar(bar) {
    // Files less one is the last position. A bar whose range is 0 to 0 would show Qt's
    // busy animation, so with one file or none the bar shows 0 of 1: empty, as it stays.
    m_max = int(files) - 1;
    m_bar->setRange(0, qMax(m_max, 1));
    m_bar->setValue(0);
    m_percent = percent();
  }

  void step() {
    m_bar->setValue(m_bar->value() < m_max ? m_bar->value() + 1 : 0);
    const int now = percent();
    if (now != m_percent) {
      m_percent = now;
      m_bar->repaint();
    }
  }

private:
  int percent() const { return int(qint64(m_bar->value()) * 100 / m_bar->maximum()); }

  QProgressBar *m_bar;
  int m_max = 0;
  int m_percent = 0;
};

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

// Memory a row takes besides its text: its record in the table, its place in the date order
// and in the merge's scratch while the order is made, and its section of the grid's row
// header.
constexpr qint64 memoryPerRow = sizeof(LogRow) + 3 * sizeof(quint32) + 8;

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

// Address space held while rows are posted for what showing them takes at the end: the date
// order, the merge's scratch, the threads that make the order, and the grid's row header.
// Near an address-space limit the posting could otherwise take the last of it, and then the
// grid, which cannot survive a failed allocation, could not show the rows, and a thread pool
// whose thread cannot start loses its task and waits for ever; released, it makes that
// room. It is never written, so it takes no memory.
class RoomToShow {
public:
  // Room for `rows` rows in all; throws std::bad_alloc, having released the room it held.
  void growFor(qint64 rows) {
    if (m_room && rows <= m_rows)
      return;
    // Room for a quarter more rows at least: mapping and unmapping the room for every file
    // would slow the refresh noticeably.
    const qint64 capacity = std::max(rows, m_rows + m_rows / 4);
    release();
    m_room = ::operator new(size_t(bytesFor(capacity)));
    m_rows = capacity;
  }

  void release() {
    ::operator delete(m_room);
    m_room = nullptr;
    m_rows = 0;
  }

  ~RoomToShow() { release(); }

  // Each thread that makes the order takes its address space, and then there are the message
  // box and the repainting of the window after a failure.
  static qint64 bytesFor(qint64 rows) {
    return QThread::idealThreadCount() * addressSpacePerThread + 16 * 1024 * 1024 +
           rows * memoryPerRow;
  }

private:
  void *m_room = nullptr;
  qint64 m_rows = 0; // the rows the room is for
};

// Address space loading takes besides its memory: the room to show the rows, held while
// they are posted, and the loader's threads.
qint64 addressSpaceToLoad(const RefreshPlan &plan) {
  return memoryToLoad(plan) + RoomToShow::bytesFor(rowsIn(plan.inRangeBytes)) +
         QThread::idealThreadCount() * addressSpacePerThread;
}

// Refuses, before anything is read, a load that would run out of memory or address space.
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

QString outOfMemoryText(qsizetype rowsShown) {
  if (rowsShown == 0)
    return QStringLiteral("Not enough memory to load the logs in range: no row could be loaded.");
  return QStringLiteral("Not enough memory to load the logs in range: loading stopped after "
                        "%1 rows, which are shown.")
      .arg(rowsShown);
}

} // namespace

void Tacc_explorer_::go_searchClick(QObject *) {
  const QString folder = DirectoryListBoxEx1->Directory();
  QString withDelimiter = folder;
  if (!withDelimiter.endsWith(QLatin1Char('/')))
    withDelimiter += QLatin1Char('/');
  // Exactly the application's own log folder is never loaded; a sub-folder of it, or the
  // same folder written with other letter case, is.
  if (withDelimiter == defaultLogFolder())
    return;

  showWaitPanel(pw, this, pb, 0, 0, 0, false);
  bool detached = false;
  RoomToShow room;
  // Re-attaches the grid. When even the date order of the rows does not fit, the rows go, so
  // that the grid and the table agree on showing none.
  const auto reattach = [&] {
    try {
      transaction->EnableControls();
      return true;
    } catch (const std::bad_alloc &) {
      transaction->Clear();
      return false;
    }
  };
  const QString notShown = QStringLiteral(
      "Not enough memory to load the logs in range, nor to show the rows loaded before.");
  // The rows posted so far are shown, the counter and the bar stay as they are.
  const auto endFailedRefresh = [&] {
    room.release();
    const bool shown = !detached || reattach();
    showWaitPanel(pw, this, pb, 1, 0, 0, true);
    return shown;
  };
  try {
    // The filter in force stays in force on the new rows, although the box is emptied.
    search_text->clear();
    transaction->Clear();
    transaction->Close();
    transaction->DisableControls();
    detached = true;
    transaction->Open();

    fileFinder->SetPath(folder);
    fileFinder->SetFileMask(QStringLiteral("*.log"));
    // The finder keeps its previous folder when the new one is gone; loading that one would
    // show another folder's logs under this folder's name.
    if (fileFinder->Path() != withDelimiter || !filenames::isDirectory(folder))
      throw FileOpenError(QStringLiteral("Folder \"%1\" does not exist")
                              .arg(quotedValue(filenames::displayed(folder))));
    const QStringList files = fileFinder->SearchForFiles();

    qint32 counter = 0;
    FileProgress progress(ProgressBar, files.size());
    const FormatSettings &fs = formatSettings();
    RefreshPlan plan = planRefresh(files, date_from->Date(), date_to->Date(), fs);
    // The table was emptied above, so the memory of the last refresh's rows counts as free.
    checkMemoryFor(plan);
    transaction->reserveRows(plan.inRangeBytes / bytesPerRowAtLeast);
    // The loader's threads start first: a thread that cannot start would lose its file.
    LogLoader loader(std::move(plan.inRange), fs, ansiCodePage());
    room.growFor(0);
    for (const bool read : plan.read) {
      if (read) {
        const LogFileContents &contents = loader.takeNext();
        room.growFor(counter + qint64(contents.rows.size()));
        if (contents.text)
          transaction->addText(contents.text);
        // The rows before a line that does not read are posted; that line is abandoned.
        transaction->appendRows(contents.rows);
        counter += qint32(contents.rows.size());
        if (contents.error)
          std::rethrow_exception(contents.error);
      }
      progress.step();
    }
    if (plan.nameError)
      std::rethrow_exception(plan.nameError);

    room.release();
    detached = false;
    if (!reattach())
      throw PlatformError(notShown);
    count_files->setText(QString::number(counter));
  } catch (const std::bad_alloc &) {
    // Running out of memory ends the refresh like any failure, with words a person reads.
    if (!endFailedRefresh())
      throw PlatformError(notShown);
    throw PlatformError(outOfMemoryText(transaction->RecordCount()));
  } catch (...) {
    endFailedRefresh();
    throw;
  }
  showWaitPanel(pw, this, pb, 1, 0, 0, true);
}

void Tacc_explorer_::DirectoryListBoxEx1Change(QObject *) {
  selected_dir->setText(filenames::displayed(DirectoryListBoxEx1->Directory()));
  if (auto_search->isChecked())
    go_search->click();
}
