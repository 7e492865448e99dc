// The row detail's handlers: a click shows the row's key or value in the detail pane (XML
// laid out and coloured, separated values also as a table of cells), a double click opens
// the row's log file, and Ctrl+F opens the memo's find dialog. The pane's controls are built
// in brellinview_detaillayout.cpp.
#include "brellinview.h"

#include "cellgrid.h"
#include "codememo.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "logtablemodel.h"
#include "memofinddialog.h"
#include "snapsplitter.h"
#include "virtualtable.h"

namespace {

// A line break stored in a log as an escape comes back as a lone CR, whichever it was.
QString decodeLineBreaks(QString text) {
  text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r"));
  text.replace(QStringLiteral("\\^"), QStringLiteral("\r"));
  text.replace(QStringLiteral("\\+"), QStringLiteral("\r"));
  return text;
}

// XML is known by the whole stored text, though only its beginning is shown. Turning the
// escapes into line breaks neither makes nor breaks a "</" or "/>", so the stored text
// tells as well as the decoded one would.
bool looksLikeXml(const VirtualTable &table, qsizetype row, FieldId field) {
  return table.visibleTextContains(row, field, u"</") ||
         table.visibleTextContains(row, field, u"/>");
}

// Tags apart by one to ten spaces go on lines of their own; the InvoiceUrl element's
// content is set off by spaces (after the line breaks, so these never become breaks);
// apostrophes are made " `" so that the styler colours no span between two of them.
QString layOutXml(QString text) {
  for (int spaces = 1; spaces <= 10; ++spaces)
    text.replace(u'>' + QString(spaces, u' ') + u'<', QStringLiteral(">\r<"));
  text.replace(QStringLiteral("<InvoiceUrl>"), QStringLiteral("<InvoiceUrl> "));
  text.replace(QStringLiteral("</InvoiceUrl>"), QStringLiteral(" </InvoiceUrl>"));
  text.replace(QStringLiteral("'"), QStringLiteral(" `"));
  return text;
}

// How much of a text the memo needs: every escape and layout step turns at most four
// characters into one, and a pattern cut at the end is shorter than the slack, so the
// memo's capacity is filled with exactly the beginning that the whole text would give.
// No more of the stored text is read or worked on.
qsizetype neededFor(qsizetype capacity) {
  constexpr qsizetype slack = 16; // longer than any replaced pattern
  return 4 * capacity + slack;
}

// Keeps the first `size` characters of the text when it is longer; true when it was.
bool keepFirst(QString &text, qsizetype size) {
  if (text.size() <= size)
    return false;
  text.truncate(size);
  return true;
}

// The separator of the table of cells, from the first line: ";" when it holds two or
// more, else "|" when it holds two or more, else none.
QChar cellSeparator(const QString &firstLine) {
  if (countOccurrences(firstLine, QStringLiteral(";")) >= 2)
    return u';';
  if (countOccurrences(firstLine, QStringLiteral("|")) >= 2)
    return u'|';
  return {};
}

} // namespace

// Shows the clicked row's key (for the "key_" column) or value (any other column) in the
// memo, and, when its first line holds separated values, in the table of cells as well.
// Of a text too long for the memo, the memo and the table show the beginning, and the
// memo's note says how long the whole is; no work is done on the rest.
void Tacc_explorer_::tlistCellClick(int) {
  csv_perigrafh->hide();
  Splitter3->setHandleVisible(false);

  // The grid's selected field: after a click, the field of the clicked column.
  const QModelIndex selected = tlist->currentIndex();
  const bool keyColumn =
      selected.isValid() && LogTableModel::columnField(selected.column()) == FieldId::key_;
  const qsizetype row = transaction->currentIndex();
  const FieldId field = keyColumn ? FieldId::key : FieldId::value;
  qsizetype storedSize = 0;
  QString text = decodeLineBreaks(
      transaction->visibleTextStart(row, field, neededFor(CodeMemo::plainCapacity), storedSize));
  bool cut = storedSize > neededFor(CodeMemo::plainCapacity);

  field_view->setSyntaxStyles(nullptr);
  if (looksLikeXml(*transaction, row, field)) {
    cut = keepFirst(text, neededFor(CodeMemo::styledCapacity)) || cut;
    text = layOutXml(std::move(text));
    field_view->setSyntaxStyles(AdvXMLMemoStyler1);
  }
  field_view->setText(text, cut ? storedSize : -1);
  field_view->Repaint();

  if (isBlank(field_view->Text()))
    return;
  text.truncate(field_view->ShownSize()); // the table holds what the memo shows
  const QChar separator = cellSeparator(field_view->Line(0));
  if (separator.isNull())
    return;
  text.replace(QStringLiteral("; ;"), QStringLiteral("\r"));

  csv_perigrafh->BeginUpdate();
  csv_perigrafh->setDelimiter(separator);
  csv_perigrafh->ClearAll();
  csv_perigrafh->setSaveFixedRows(true);
  csv_perigrafh->LoadFromCSV(text);
  csv_perigrafh->InsertRows(0, 1); // the fixed row stays empty; the first line is row 1
  if (csv_perigrafh->RowCount() < 2)
    csv_perigrafh->setRowCount(2);
  csv_perigrafh->EndUpdate();

  csv_perigrafh->show();
  Splitter3->setHandleVisible(true);
}

// Opens the current row's log file with the desktop's program for it: the file's full
// path, which the `filename` field may hold cut.
void Tacc_explorer_::tlistDblClick(QObject *) {
  const QString none;
  shellOpen(transaction->visibleFilePath(transaction->currentIndex()), none, none, none, none, none,
            none, none, none);
}

void Tacc_explorer_::Action1Execute(QObject *) { AdvMemoFindDialog1->Execute(); }
