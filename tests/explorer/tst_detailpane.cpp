/*
 * Tests the detail pane that shows a clicked cell of the log grid. The pane holds the memo's text,
 * its note and its XML styler, and the table of separated cells with its splitter handle. showRows
 * skips file loading: it builds one LogText from given lines and appends rows that point into it.
 * clickCell then clicks a cell's centre in the grid's viewport. The cases cover escapes, XML
 * layout and cell splitting, huge values cut to the memo's capacity, keys that leave the pane
 * alone, copying, the find dialog and the double click that opens a row's file.
 */
#include "brellinview.h"
#include "cellgrid.h"
#include "codememo.h"
#include "kvdtools.h"
#include "loggridview.h"
#include "memofinddialog.h"
#include "snapsplitter.h"
#include "testsupport.h"
#include "virtualtable.h"
#include "xmlmemostyler.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using Rows = QList<QStringList>;
// Lets Rows serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Rows)

namespace {

// The grid's columns.
enum Column { dateColumn, userColumn, keyColumn, valueColumn, lineColumn };

// Reads the grid row by row and, within a row, column by column. Cells takes the column first, so
// a grid of two rows and three columns gives two lists of three.
Rows cellsOf(const CellGrid *grid) {
  Rows rows;
  for (int row = 0; row < grid->RowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < grid->ColCount(); ++column)
      cells << grid->Cells(column, row);
    rows << cells;
  }
  return rows;
}

} // namespace

class TestDetailPane : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void click_data();
  void click();
  void hugeValuesAreShownInPart_data();
  void hugeValuesAreShownInPart();
  void onlyAClickUpdatesThePane();
  void copyingFromTheMemoKeepsEveryCharacter();
  void ctrlFFindsInTheMemo();
  void doubleClickOpensTheRowsFile_data();
  void doubleClickOpensTheRowsFile();

private:
  // Puts the given lines (time|user|key|value|line) into the table as the rows of one log
  // file, by default the one in the test's folder.
  void showRows(const QStringList &lines, const QString &path = {});
  void clickCell(int row, int column);

  // Holds settings.ini and the log file for the whole test case.
  QTemporaryDir m_dir;
  QString m_logPath;
  // Owned here and reset in cleanupTestCase.
  std::unique_ptr<Tacc_explorer_> m_window;
};

// The settings file and APPDATA are set up in m_dir before setProgramFolder and the window's
// construction, so the window starts from them.
void TestDetailPane::initTestCase() {
  QVERIFY(m_dir.isValid());
  qputenv("APPDATA", m_dir.path().toUtf8());
  // No refresh at activation: the rows are the ones the tests put into the table.
  iniValue(m_dir.filePath("settings.ini"), "General", "AutoSearch", "0", 0);
  m_logPath = m_dir.filePath("2024_05_06.log");
  // An empty log file, so that the path every row carries by default names a file that exists.
  writeFile(m_logPath);

  Tacc_explorer_::setProgramFolder(m_dir.path());
  m_window = std::make_unique<Tacc_explorer_>();
  m_window->show();
  QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDetailPane::cleanupTestCase() {
  // The window goes before the program folder is cleared.
  m_window.reset();
  Tacc_explorer_::setProgramFolder({});
}

void TestDetailPane::showRows(const QStringList &lines, const QString &path) {
  VirtualTable *table = m_window->transaction;
  if (!table->Active())
    table->Open();
  // Each call leaves only its own rows in the table.
  table->Clear();
  auto text = std::make_shared<LogText>();
  text->path = path.isEmpty() ? m_logPath : path;
  std::vector<LogRow> rows;
  // Each row's date is 1000 ms after the previous one: 1000, 2000 and so on. The third value is
  // where the line starts in the text's units. For lines "ab" and "c" that gives 0 and 3, because
  // each line is followed by LF.
  qint64 dateMs = 0;
  for (const QString &line : lines) {
    rows.push_back({dateMs += 1000, 0, quint32(text->units.size())});
    text->units += line + u'\n';
  }
  // The rows are appended between DisableControls and EnableControls, a bracket that the fault
  // tests also watch through ControlsDisabled.
  table->DisableControls();
  // The rows' text index is only known once addText has stored the text, so it is filled in
  // afterwards.
  const quint32 index = table->addText(text);
  for (LogRow &row : rows)
    row.text = index;
  table->appendRows(rows);
  table->EnableControls();
}

void TestDetailPane::clickCell(int row, int column) {
  LogGridView *grid = m_window->tlist;
  const QModelIndex index = grid->model()->index(row, column);
  QVERIFY(index.isValid());
  // scrollTo first, so that visualRect gives a point inside the viewport for the click.
  grid->scrollTo(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void TestDetailPane::click_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("column");
  // LF joins the memo's lines.
  QTest::addColumn<QString>("memo");  // the memo's lines joined with LF
  // Whether the XML styler is attached.
  QTest::addColumn<bool>("coloured"); // the XML styler attached
  // The table of cells, fixed row first; none means hidden.
  QTest::addColumn<Rows>("cells");    // the table of cells, fixed row first; none: hidden

  // An empty Rows means the table of cells is expected hidden.
  const Rows hidden;
  // A click on the key column shows the key; any other column shows the value.
  QTest::newRow("key_ shows the key") << "k;1"
                                      << "v" << int(keyColumn) << "k;1" << false << hidden;
  QTest::newRow("date shows the value") << "k"
                                        << "v;1" << int(dateColumn) << "v;1" << false << hidden;
  QTest::newRow("user shows the value") << "k"
                                        << "v" << int(userColumn) << "v" << false << hidden;
  QTest::newRow("value_ shows the value") << "k"
                                          << "v" << int(valueColumn) << "v" << false << hidden;
  QTest::newRow("line shows the value") << "k"
                                        << "v" << int(lineColumn) << "v" << false << hidden;
  QTest::newRow("key with an escaped line break")
      << "a\\+b"
      << "v" << int(keyColumn) << "a\nb" << false << hidden;

  // The written-out pair \r\n, \^ and \+ each become one LF. A lone \n or \r is left as written,
  // as is a trailing backslash.
  QTest::newRow("written-out \\r\\n")
      << "k"
      << "a\\r\\nb" << int(valueColumn) << "a\nb" << false << hidden;
  QTest::newRow("\\^") << "k"
                       << "a\\^b" << int(valueColumn) << "a\nb" << false << hidden;
  QTest::newRow("\\+") << "k"
                       << "a\\+b" << int(valueColumn) << "a\nb" << false << hidden;
  QTest::newRow("lone backslash-n stays")
      << "k"
      << "a\\nb" << int(valueColumn) << "a\\nb" << false << hidden;
  QTest::newRow("backslash-r alone stays")
      << "k"
      << "a\\rb\\" << int(valueColumn) << "a\\rb\\" << false << hidden;
  QTest::newRow("escapes side by side")
      << "k"
      << "a\\+\\^\\r\\nb" << int(valueColumn) << "a\n\n\nb" << false << hidden;

  // Within XML, a run of 1 to 10 spaces between two tags becomes a line break. Eleven spaces, a
  // tab, touching tags and text between tags are left as they are.
  QTest::newRow("XML, one space") << "k"
                                  << "<a> <b/>" << int(valueColumn) << "<a>\n<b/>" << true
                                  << hidden;
  QTest::newRow("XML, three spaces")
      << "k"
      << "<a>   <b/>" << int(valueColumn) << "<a>\n<b/>" << true << hidden;
  QTest::newRow("XML, ten spaces")
      << "k"
      << "<a>" + QString(10, u' ') + "</a>" << int(valueColumn) << "<a>\n</a>" << true << hidden;
  QTest::newRow("XML, eleven spaces stay") << "k"
                                           << "<a>" + QString(11, u' ') + "</a>" << int(valueColumn)
                                           << "<a>" + QString(11, u' ') + "</a>" << true << hidden;
  QTest::newRow("XML, touching tags")
      << "k"
      << "<a><b/>" << int(valueColumn) << "<a><b/>" << true << hidden;
  QTest::newRow("XML, a tab stays")
      << "k"
      << "<a>\t</a>" << int(valueColumn) << "<a>\t</a>" << true << hidden;
  QTest::newRow("XML, text between tags stays")
      << "k"
      << "<a> x </a>" << int(valueColumn) << "<a> x </a>" << true << hidden;
  QTest::newRow("XML over escaped lines")
      << "k"
      << "<r>\\+  <a/>  <b/></r>" << int(valueColumn) << "<r>\n  <a/>\n<b/></r>" << true << hidden;
  // A value with no closing tag is not taken as XML and stays uncoloured.
  QTest::newRow("not XML: <a> <b>")
      << "k"
      << "<a> <b>" << int(valueColumn) << "<a> <b>" << false << hidden;
  // InvoiceUrl content gets a space on each side, even when it is empty. Two spaces are shown
  // between empty tags.
  QTest::newRow("InvoiceUrl") << "k"
                              << "<InvoiceUrl>abc</InvoiceUrl>" << int(valueColumn)
                              << "<InvoiceUrl> abc </InvoiceUrl>" << true << hidden;
  QTest::newRow("empty InvoiceUrl") << "k"
                                    << "<InvoiceUrl></InvoiceUrl>" << int(valueColumn)
                                    << "<InvoiceUrl>  </InvoiceUrl>" << true << hidden;
  QTest::newRow("InvoiceUrl after a line break")
      << "k"
      << "<x> <InvoiceUrl>u</InvoiceUrl> </x>" << int(valueColumn)
      << "<x>\n<InvoiceUrl> u </InvoiceUrl>\n</x>" << true << hidden;
  // Inside XML an apostrophe is shown as a space and a backquote; outside XML it is kept.
  QTest::newRow("apostrophe in XML")
      << "k"
      << "<p>it's</p>" << int(valueColumn) << "<p>it `s</p>" << true << hidden;
  QTest::newRow("apostrophe outside XML")
      << "k"
      << "it's" << int(valueColumn) << "it's" << false << hidden;

  // The cells table shows when the first line has at least three semicolon-separated fields; "x;y"
  // has two and stays hidden.
  QTest::newRow("x;y;z") << "k"
                         << "x;y;z" << int(valueColumn) << "x;y;z" << false
                         << Rows{{"", "", ""}, {"x", "y", "z"}};
  QTest::newRow("x;y") << "k"
                       << "x;y" << int(valueColumn) << "x;y" << false << hidden;
  // "; ;" starts a new row of cells, and the first row sets the column count. Here that is 2
  // columns: {a,b} then {c,d}, after the empty fixed row.
  QTest::newRow("a;b; ;c;d") << "k"
                             << "a;b; ;c;d" << int(valueColumn) << "a;b; ;c;d" << false
                             << Rows{{"", ""}, {"a", "b"}, {"c", "d"}};
  // Later lines also become rows, padded with empty cells to the first line's width of three.
  QTest::newRow("; ; splits later lines too")
      << "k"
      << "a;b;c\\+d; ;e" << int(valueColumn) << "a;b;c\nd; ;e" << false
      << Rows{{"", "", ""}, {"a", "b", "c"}, {"d", "", ""}, {"e", "", ""}};
  QTest::newRow("lines from escapes")
      << "k"
      << "x;y;z\\+1;2;3\\^4" << int(valueColumn) << "x;y;z\n1;2;3\n4" << false
      << Rows{{"", "", ""}, {"x", "y", "z"}, {"1", "2", "3"}, {"4", "", ""}};
  // A first line without separators hides the table, even when later lines have them.
  QTest::newRow("first line without separators")
      << "k"
      << "head\\+a;b;c\\+d;e;f" << int(valueColumn) << "head\na;b;c\nd;e;f" << false << hidden;
  QTest::newRow("separated key") << "a;b;c"
                                 << "v" << int(keyColumn) << "a;b;c" << false
                                 << Rows{{"", "", ""}, {"a", "b", "c"}};
  // Separated XML is both coloured and split; the tags stay inside the cells.
  QTest::newRow("separated XML") << "k"
                                 << "<a>1;2;3</a>" << int(valueColumn) << "<a>1;2;3</a>" << true
                                 << Rows{{"", "", ""}, {"<a>1", "2", "3</a>"}};
  QTest::newRow("Greek cells")
      << "k" << QStringLiteral("Όνομα;Τιμή;Σύνολο\\+Άλφα;ς;ΐ") << int(valueColumn)
      << QStringLiteral("Όνομα;Τιμή;Σύνολο\nΆλφα;ς;ΐ") << false
      << Rows{{"", "", ""},
              {QStringLiteral("Όνομα"), QStringLiteral("Τιμή"), QStringLiteral("Σύνολο")},
              {QStringLiteral("Άλφα"), QStringLiteral("ς"), QStringLiteral("ΐ")}};
  // Double quotes do not group: a separator inside them still splits.
  QTest::newRow("quotes reach the cells") << "k"
                                          << "\"a;b\";c" << int(valueColumn) << "\"a;b\";c" << false
                                          << Rows{{"", "", ""}, {"\"a", "b\"", "c"}};
  // Only LF ends a line. U+2029, U+2028, noncharacters and private-use characters stay inside
  // their cells.
  QTest::newRow("a paragraph separator is no line break")
      << "k" << QStringLiteral("a;b\u2029c;d") << int(valueColumn) << QStringLiteral("a;b\u2029c;d")
      << false << Rows{{"", "", ""}, {"a", QStringLiteral("b\u2029c"), "d"}};
  QTest::newRow("nor are the line separator and frame marks")
      << "k" << QStringLiteral("a\u2028;\uFDD0;\uFDD1\uE000") << int(valueColumn)
      << QStringLiteral("a\u2028;\uFDD0;\uFDD1\uE000") << false
      << Rows{
             {"", "", ""},
             {QStringLiteral("a\u2028"), QStringLiteral("\uFDD0"), QStringLiteral("\uFDD1\uE000")}};
  // A value of spaces or an empty value is shown as it is, without cells.
  QTest::newRow("a value of spaces") << "k"
                                     << "   " << int(valueColumn) << "   " << false << hidden;
  QTest::newRow("empty value") << "k"
                               << "" << int(valueColumn) << "" << false << hidden;
}

void TestDetailPane::click() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(int, column);
  QFETCH(QString, memo);
  QFETCH(bool, coloured);
  QFETCH(Rows, cells);

  // Row 0 shows a table of cells first, so every case also shows that a click hides it.
  showRows({"10:00:00|u|k|p;q;r|1", "10:00:01|u|" + key + "|" + value + "|2"});
  // Row 0's value p;q;r brings up the table, so the second click must hide it in every case
  // without cells.
  clickCell(0, valueColumn);
  QVERIFY(m_window->csv_perigrafh->isVisible());
  clickCell(1, column);

  QCOMPARE(m_window->field_view->Text(), memo);
  // Ordinary values carry no note.
  QCOMPARE(m_window->field_view->Note(), QString());
  // Compares pointers: the window's one XML styler or none.
  QCOMPARE(m_window->field_view->SyntaxStyles(), coloured ? m_window->AdvXMLMemoStyler1 : nullptr);
  const bool shown = !cells.isEmpty();
  QCOMPARE(m_window->csv_perigrafh->isVisible(), shown);
  // The splitter handle is shown and hidden with the table.
  QCOMPARE(m_window->Splitter3->handleVisible(), shown);
  if (shown)
    QCOMPARE(cellsOf(m_window->csv_perigrafh), cells);
}

void TestDetailPane::hugeValuesAreShownInPart_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("memo"); // the memo's lines joined with LF
  QTest::addColumn<bool>("coloured");
  // Whether the table of cells shows the memo's first line.
  QTest::addColumn<bool>("cells"); // the table of cells shows the memo's first line

  // 10 characters repeated 2,000,000 times: 20,000,000 characters, cut to plainCapacity.
  const QString plain = QStringLiteral("0123456789").repeated(2'000'000);
  QTest::newRow("one line of 20 MB")
      << plain << plain.left(CodeMemo::plainCapacity) << false << false;
  // Laid out, each element goes on a line of its own.
  QTest::newRow("5 MB of XML")
      << QStringLiteral("<a>x</a> ").repeated(600'000)
      << QStringLiteral("<a>x</a>\n").repeated(600'000).left(CodeMemo::styledCapacity) << true
      << false;
  // Four characters to one: still enough to fill the memo.
  QTest::newRow("XML at its most compressed")
      << "</>" + QStringLiteral("          <>").repeated(100'000)
      << ("</>" + QStringLiteral("\n<>").repeated(100'000)).left(CodeMemo::styledCapacity) << true
      << false;
  // XML is known by the whole value, not by the part read for showing (800,016 characters).
  const QString before = QStringLiteral("<row>") + QString(800 * 1024, u'x');
  // The only closing mark is at the end, beyond the part the memo shows. The memo then holds the
  // unchanged start, yet it is still coloured.
  for (const char *end : {"<b/>", "</row>"})
    QTest::newRow(QByteArray("800 KB whose only XML mark ends it: ") + end)
        << before + end << before.left(CodeMemo::styledCapacity) << true << false;
  // 5 characters times 4,000,000 gives 20,000,000. Its first line is the whole memo, so the split
  // below follows the memo's cut.
  const QString separated = QStringLiteral("cell;").repeated(4'000'000);
  QTest::newRow("20 MB of separated values")
      << separated << separated.left(CodeMemo::plainCapacity) << false << true;
  // Each "line\+" is 6 characters and is shown as "line" and LF, 5 characters. The memo is the
  // laid-out text cut to plainCapacity.
  QTest::newRow("20 MB of escaped lines")
      << QStringLiteral("line\\+").repeated(3'500'000)
      << QStringLiteral("line\n").repeated(3'500'000).left(CodeMemo::plainCapacity) << false
      << false;
}

void TestDetailPane::hugeValuesAreShownInPart() {
  QFETCH(QString, value);
  QFETCH(QString, memo);
  QFETCH(bool, coloured);
  QFETCH(bool, cells);
  showRows({"10:00:00|u|k|" + value + "|1", "10:00:01|u|k|small|2"});
  // Times only the click, limited to 20 seconds.
  QElapsedTimer watchdog;
  watchdog.start();
  clickCell(0, valueColumn);
  QVERIFY2(watchdog.elapsed() < 20'000, "a click on a huge value hangs");

  // What is shown is exactly the beginning, and the note says how long the whole is.
  const CodeMemo *shown = m_window->field_view;
  // QVERIFY on == rather than QCOMPARE, so a mismatch does not print strings of megabytes.
  QVERIFY(shown->Text() == memo);
  QCOMPARE(shown->SyntaxStyles(), coloured ? m_window->AdvXMLMemoStyler1 : nullptr);
  const QLocale locale;
  // The counts are formatted by the default locale, the shown part first and then the whole value.
  QCOMPARE(shown->Note(), QStringLiteral("Only the first %1 of %2 characters are shown.")
                              .arg(locale.toString(qlonglong(memo.size())),
                                   locale.toString(qlonglong(value.size()))));
  // The note is shown in a label inside the memo.
  QVERIFY(shown->findChild<QLabel *>()->isVisible());

  QCOMPARE(m_window->csv_perigrafh->isVisible(), cells);
  if (cells) {
    // The table's width comes from the shown first line. Row 1 holds its fields, and the last one
    // may be a partial "cell".
    const QStringList firstLine = memo.split(u';');
    QCOMPARE(m_window->csv_perigrafh->ColCount(), firstLine.size());
    QCOMPARE(m_window->csv_perigrafh->RowCount(), 2);
    QCOMPARE(m_window->csv_perigrafh->Cells(0, 1), firstLine.first());
    QCOMPARE(m_window->csv_perigrafh->Cells(firstLine.size() - 1, 1), firstLine.last());
  }

  // An ordinary value after it is shown whole, without the note.
  clickCell(1, valueColumn);
  QCOMPARE(shown->Text(), QStringLiteral("small"));
  QCOMPARE(shown->Note(), QString());
}

void TestDetailPane::onlyAClickUpdatesThePane() {
  showRows({"10:00:00|u|k|a;b;c|1", "10:00:01|u|k|plain|2"});
  clickCell(0, valueColumn);
  QCOMPARE(m_window->field_view->Text(), QStringLiteral("a;b;c"));

  m_window->tlist->setFocus();
  // Moving the current row by key leaves the pane and its cells table on row 0: b is still at
  // column 1, row 1.
  QTest::keyClick(m_window->tlist, Qt::Key_Down);
  QCOMPARE(m_window->tlist->currentIndex().row(), 1);
  QCOMPARE(m_window->field_view->Text(), QStringLiteral("a;b;c"));
  QVERIFY(m_window->csv_perigrafh->isVisible());
  QCOMPARE(m_window->csv_perigrafh->Cells(1, 1), QStringLiteral("b"));

  clickCell(1, valueColumn);
  QCOMPARE(m_window->field_view->Text(), QStringLiteral("plain"));
  QVERIFY(!m_window->csv_perigrafh->isVisible());
}

void TestDetailPane::copyingFromTheMemoKeepsEveryCharacter() {
  // The escaped \+ is the one line break; U+2029, U+2028, private-use characters and noncharacters
  // must come back unchanged.
  const QString value = QStringLiteral("a\u2029b\u2028\uE000\uFDD0\\+c\uFDD1");
  showRows({"10:00:00|u|k|" + value + "|1"});
  clickCell(0, valueColumn);
  CodeMemo *memo = m_window->field_view;
  // Two blocks: only the escape made a new line.
  QCOMPARE(memo->document()->blockCount(), 2);
  memo->selectAll();
  memo->copy();
  // The copy gives LF for the line break and every other character as it was.
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QStringLiteral("a\u2029b\u2028\uE000\uFDD0\nc\uFDD1"));
}

void TestDetailPane::ctrlFFindsInTheMemo() {
  showRows({"10:00:00|u|k|one two one|1"});
  clickCell(0, valueColumn);
  MemoFindDialog *dialog = m_window->AdvMemoFindDialog1;
  // The find dialog is bound to the detail memo.
  QCOMPARE(dialog->Memo(), m_window->field_view);

  m_window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
  // Ctrl+F is sent to the grid, not the memo, and still opens the dialog.
  QTest::keyClick(m_window->tlist, Qt::Key_F, Qt::ControlModifier);
  QVERIFY(dialog->isVisible());

  // Downward from the start, one occurrence after the other, the case ignored.
  m_window->field_view->moveCursor(QTextCursor::Start);
  auto *findWhat = dialog->findChild<QLineEdit *>();
  QVERIFY(findWhat);
  findWhat->setText(QStringLiteral("ONE"));
  QTest::keyClick(findWhat, Qt::Key_Return);
  // In "one two one" the matches start at 0 and 8.
  QCOMPARE(m_window->field_view->textCursor().selectionStart(), 0);
  QTest::keyClick(findWhat, Qt::Key_Return);
  QCOMPARE(m_window->field_view->textCursor().selectionStart(), 8);
  QVERIFY(!dialog->findChild<QMessageBox *>());

  // Past the last one: the message, and the selection stays.
  QTest::keyClick(findWhat, Qt::Key_Return);
  auto *box = dialog->findChild<QMessageBox *>();
  QVERIFY(box);
  QCOMPARE(box->text(),
           QStringLiteral("Finished searching the document. The search item was not found."));
  QCOMPARE(m_window->field_view->textCursor().selectionStart(), 8);
  box->close();
  QTRY_VERIFY(!dialog->findChild<QMessageBox *>());

  findWhat->setText(QStringLiteral("absent"));
  m_window->field_view->moveCursor(QTextCursor::Start);
  // The dialog's first push button searches as Return does; a missing word brings the message
  // again.
  dialog->findChild<QPushButton *>()->click();
  QVERIFY(dialog->findChild<QMessageBox *>());
  dialog->findChild<QMessageBox *>()->close();
  dialog->close();
}

void TestDetailPane::doubleClickOpensTheRowsFile_data() {
  QTest::addColumn<QString>("path"); // under the test's folder; empty: its log file
  // Empty means the test's own log file.
  QTest::newRow("a log file") << QString();
  // Longer than the 500 characters that the `filename` field holds.
  QTest::newRow("a path of 600 characters")
      << QString(QStringLiteral("d").repeated(99) + u'/').repeated(6) + "2024_05_06.log";
}

void TestDetailPane::doubleClickOpensTheRowsFile() {
  QFETCH(QString, path);
  const QString file = path.isEmpty() ? m_logPath : m_dir.filePath(path);
  writeFile(file);
  // The recorder takes file URLs in its open slot, so nothing is opened on the desktop.
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
  showRows({"10:00:00|u|k|v|1", "10:00:01|u|k|w|2"}, file);
  LogGridView *grid = m_window->tlist;
  const QModelIndex second = grid->model()->index(1, userColumn);
  // A double click on row 1's user column must open that row's file, once.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
  // The handler is removed before the check, so a failing compare does not leave it set.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
}

BRELLIN_TEST_MAIN(TestDetailPane)
#include "tst_detailpane.moc"
