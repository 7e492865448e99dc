// The detail pane's text handling on arbitrary log lines: the line break escapes, the XML
// layout and the separated values loaded into the table of cells, in the real window
// offscreen. A shown table of cells must hold the memo's lines, fixed row empty.
//
// Input: a flags byte (1: the key column is clicked, else the value column), then what
// follows the user field on the line; "|" in it separates key, value and the rest.
#include "fuzzsupport.h"

#include "brellinview.h"
#include "cellgrid.h"
#include "codememo.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "logtext.h"
#include "virtualtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

Tacc_explorer_ *window = nullptr;
QString logPath;

enum Column { dateColumn, userColumn, keyColumn, valueColumn };

void showLine(const QString &line) {
  VirtualTable *table = window->transaction;
  table->Clear();
  auto text = std::make_shared<LogText>();
  text->path = logPath;
  text->units = line;
  table->DisableControls();
  const quint32 index = table->addText(text);
  const LogRow row{1000, index, 0};
  table->appendRows({&row, 1});
  table->EnableControls();
}

} // namespace

int LLVMFuzzerInitialize(int *argc, char ***argv) {
  const QString folder = fuzz::scratchFolder();
  qputenv("APPDATA", QFile::encodeName(folder));
  fuzz::ensureApplication(argc, argv);
  // No refresh when the window comes up: its one row is the input's.
  iniValue(QDir(folder).filePath("settings.ini"), "General", "AutoSearch", "0", 0);
  logPath = QDir(folder).filePath("2024_05_06.log");
  QFile log(logPath);
  if (!log.open(QIODevice::WriteOnly))
    fuzz::fail("cannot make the log file");
  log.close();
  Tacc_explorer_::setProgramFolder(folder);
  window = new Tacc_explorer_;
  // Gone before the application is, as in the program.
  std::atexit([] { delete window; });
  window->show();
  window->transaction->Open();
  return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const int column = data[0] & 1 ? keyColumn : valueColumn;
  QString tail = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));
  // A log line never holds a line break: the reader splits there.
  tail.replace(u'\r', u' ').replace(u'\n', u' ');
  showLine(QStringLiteral("10:00:00|user|") + tail);

  LogGridView *grid = window->tlist;
  const QModelIndex index = grid->model()->index(0, column);
  if (!index.isValid())
    fuzz::fail("the row is not shown");
  grid->setCurrentIndex(index);
  window->tlistCellClick(column);

  // A text too long for the memo is shown in part, never laid out whole.
  const CodeMemo *memo = window->field_view;
  if (memo->ShownSize() > memo->Capacity())
    fuzz::fail("the memo took more than it lays out at once");
  const CellGrid *cells = window->csv_perigrafh;
  if (cells->isVisible()) {
    if (cells->RowCount() < 2)
      fuzz::fail("a shown table of cells without rows");
    for (int c = 0; c < cells->ColCount(); ++c)
      if (!cells->Cells(c, 0).isEmpty())
        fuzz::fail("the fixed row holds text");
  }
  // Repaints and layout requests are posted; without an event loop they would pile up.
  QCoreApplication::processEvents();
  return 0;
}
