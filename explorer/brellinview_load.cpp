// "Refresh": every log file below the chosen folder whose name dates it inside the two
// pickers' days becomes rows of the table, one row per line.
#include "brellinview.h"

#include "BWFileFinder.h"
#include "codepage.h"
#include "datepicker.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "errors.h"
#include "filenames.h"
#include "kvdtools.h"
#include "loadlogs.h"
#include "unreadfolders.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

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
  bool viewsOff = false; // the table's views are switched off while rows are added
  // Switches the views back on: the grid shows the rows. When even the date order of the rows
  // does not fit, the rows go, so that the grid and the table agree on showing none.
  const auto viewsBackOn = [&] {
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
  // The rows added so far are shown, the counter and the bar stay as they are.
  const auto endFailedRefresh = [&] {
    const bool shown = !viewsOff || viewsBackOn();
    showWaitPanel(pw, this, pb, 1, 0, 0, true);
    return shown;
  };
  try {
    // The filter in force stays in force on the new rows, although the box is emptied.
    search_text->clear();
    transaction->Clear();
    transaction->Close();
    transaction->DisableControls();
    viewsOff = true;
    transaction->Open();

    fileFinder->SetPath(folder);
    fileFinder->SetFileMask(QStringLiteral("*.log"));
    // The finder keeps its previous folder when the new one is gone; loading that one would
    // show another folder's logs under this folder's name.
    if (fileFinder->Path() != withDelimiter || !filenames::isDirectory(folder))
      throw FileOpenError(QStringLiteral("Folder \"%1\" does not exist")
                              .arg(quotedValue(filenames::displayed(folder))));
    const QStringList files = fileFinder->SearchForFiles();

    FileProgress progress(ProgressBar, files.size());
    const FormatSettings &fs = formatSettings();
    const RefreshPlan plan = planRefresh(files, date_from->Date(), date_to->Date(), fs);
    const qint32 counter =
        loadLogs(*transaction, plan, fs, ansiCodePage(), [&] { progress.step(); });

    viewsOff = false;
    if (!viewsBackOn())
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
  reportUnreadFolders(fileFinder->UnreadFolders());
}

void Tacc_explorer_::DirectoryListBoxEx1Change(QObject *) {
  selected_dir->setText(filenames::displayed(DirectoryListBoxEx1->Directory()));
  if (auto_search->isChecked())
    go_search->click();
}
