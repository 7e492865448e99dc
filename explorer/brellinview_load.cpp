// "Refresh": every log file below the chosen folder whose name dates it inside the two
// pickers' days becomes rows of the table, one row per line.
#include "brellinview.h"

#include "BWFileFinder.h"
#include "codepage.h"
#include "datepicker.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "errors.h"
#include "kvdtools.h"
#include "logfiledate.h"
#include "logloader.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <exception>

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
};

// Fewer bytes than a log line takes on average, so that the rows of the files in range
// rarely outgrow the room set aside for them from the files' sizes.
constexpr qint64 bytesPerRowAtLeast = 48;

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
      plan.inRangeBytes += QFileInfo(path).size();
      plan.inRange.push_back({path, std::move(date)});
    }
  }
  return plan;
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
    if (fileFinder->Path() != withDelimiter || !QFileInfo(folder).isDir())
      throw FileOpenError(QStringLiteral("Folder \"%1\" does not exist").arg(quotedValue(folder)));
    const QStringList files = fileFinder->SearchForFiles();

    qint32 counter = 0;
    FileProgress progress(ProgressBar, files.size());
    const FormatSettings &fs = formatSettings();
    RefreshPlan plan = planRefresh(files, date_from->Date(), date_to->Date(), fs);
    transaction->reserveRows(plan.inRangeBytes / bytesPerRowAtLeast);
    LogLoader loader(std::move(plan.inRange), fs, ansiCodePage());
    for (const bool read : plan.read) {
      if (read) {
        const LogFileContents &contents = loader.takeNext();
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

    count_files->setText(QString::number(counter));
    detached = false;
    transaction->EnableControls();
  } catch (...) {
    // The rows posted so far are shown, the counter and the bar stay as they are.
    if (detached)
      transaction->EnableControls();
    showWaitPanel(pw, this, pb, 1, 0, 0, true);
    throw;
  }
  showWaitPanel(pw, this, pb, 1, 0, 0, true);
}

void Tacc_explorer_::DirectoryListBoxEx1Change(QObject *) {
  selected_dir->setText(DirectoryListBoxEx1->Directory());
  if (auto_search->isChecked())
    go_search->click();
}
