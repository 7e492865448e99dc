/*
 * Tests CellGrid, a grid whose row 0 is a fixed row. It covers the grid's design defaults, how
 * LoadFromCSV splits text into rows and cells, narrowing and widening, InsertRows, ClearAll,
 * setRowCount, and nested BeginUpdate/EndUpdate. The helper load sets the delimiter and turns
 * fixed-row saving on before loading, so the first line of text lands in row 0. cellsOf reads
 * every cell back as rows of strings to compare with the expected Rows. A 300,000-column load is
 * also timed, to catch work that grows with the columns already present.
 */
#include "cellgrid.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>

using Rows = QList<QStringList>;
// Registers Rows so QTest can use it as a data column.
Q_DECLARE_METATYPE(Rows)

namespace {

// Every row of the grid, the fixed row first, each with every column's cell.
Rows cellsOf(const CellGrid &grid) {
  // Cells takes the column first and the row second.
  Rows rows;
  for (int row = 0; row < grid.RowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < grid.ColCount(); ++column)
      cells << grid.Cells(column, row);
    rows << cells;
  }
  return rows;
}

// The delimiter and the saving flag are set before LoadFromCSV so that this load uses them. With
// saving on, the text's first line goes into the fixed row.
void load(CellGrid &grid, QChar delimiter, const QString &text) {
  grid.setDelimiter(delimiter);
  grid.setSaveFixedRows(true);
  grid.LoadFromCSV(text);
}

} // namespace

class TestCellGrid : public QObject {
  Q_OBJECT
private slots:
  void design();
  void loadsEveryCharacter_data();
  void loadsEveryCharacter();
  void narrowerLoadLeavesNoStaleCells();
  void loadKeepsTheFixedRowUnlessSaved();
  void insertRows_data();
  void insertRows();
  void clearAllEmptiesTheFixedRowToo();
  void rowCountKeepsTheFixedRow();
  void repaintsOnceAtTheOutermostEndUpdate();
  void aWideLineLoadsWhole();
};

// The five default widths add up to 607 pixels.
void TestCellGrid::design() {
  CellGrid grid;
  QCOMPARE(grid.RowCount(), 2);
  QCOMPARE(grid.ColCount(), 5);
  const QTableWidget *table = grid.table();
  QList<int> widths;
  for (int column = 0; column < 5; ++column)
    widths << table->columnWidth(column);
  QCOMPARE(widths, (QList<int>{122, 122, 121, 121, 121}));
  QCOMPARE(table->horizontalHeader()->height(), 22);
  QCOMPARE(table->rowHeight(0), 22);
  QVERIFY(table->verticalHeader()->isHidden());
  // The fixed row shows no column numbers.
  QCOMPARE(cellsOf(grid).first(), QStringList(5, QString()));
}

// CR, LF and CR LF each end a line. LF followed by CR, or CR followed by CR LF, is two breaks,
// which gives an empty row between them. Shorter rows are padded to the widest row's column count.
void TestCellGrid::loadsEveryCharacter_data() {
  QTest::addColumn<QChar>("delimiter");
  QTest::addColumn<QString>("text");
  QTest::addColumn<Rows>("rows");

  QTest::newRow("one line") << QChar(u';') << "x;y;z" << Rows{{"x", "y", "z"}};
  QTest::newRow("CR") << QChar(u';') << "a;b\rc;d" << Rows{{"a", "b"}, {"c", "d"}};
  QTest::newRow("LF") << QChar(u';') << "a;b\nc;d" << Rows{{"a", "b"}, {"c", "d"}};
  QTest::newRow("CR LF") << QChar(u';') << "a;b\r\nc;d" << Rows{{"a", "b"}, {"c", "d"}};
  QTest::newRow("LF CR is two breaks") << QChar(u';') << "a\n\rb" << Rows{{"a"}, {""}, {"b"}};
  QTest::newRow("empty lines inside stay") << QChar(u'|') << "a\r\r\nb" << Rows{{"a"}, {""}, {"b"}};
  QTest::newRow("a break at the end starts no line") << QChar(u';') << "a;b\r\n"
                                                     << Rows{{"a", "b"}};
  QTest::newRow("empty fields stay") << QChar(u';') << ";a;;b;" << Rows{{"", "a", "", "b", ""}};
  QTest::newRow("shorter lines get empty cells")
      << QChar(u'|') << "a|b|c\nd" << Rows{{"a", "b", "c"}, {"d", "", ""}};
  QTest::newRow("only the chosen delimiter splits")
      << QChar(u'|') << "a;b|c,d" << Rows{{"a;b", "c,d"}};
  QTest::newRow("Greek") << QChar(u';') << QStringLiteral("Όνομα;Τιμή\nΣΩΣ;ς")
                         << Rows{{QStringLiteral("Όνομα"), QStringLiteral("Τιμή")},
                                 {QStringLiteral("ΣΩΣ"), QStringLiteral("ς")}};
  QTest::newRow("double quotes are ordinary characters")
      << QChar(u';') << "\"a;b\";\"c\"\"d\";e\"" << Rows{{"\"a", "b\"", "\"c\"\"d\"", "e\""}};
  QTest::newRow("a quote does not join lines")
      << QChar(u';') << "\"x;1\ny\";2" << Rows{{"\"x", "1"}, {"y\"", "2"}};
  QTest::newRow("spaces, tabs, no-break spaces and backslashes")
      << QChar(u'|') << QStringLiteral(" a |\tb\u00A0|\\+\\^")
      << Rows{{" a ", "\tb\u00A0", "\\+\\^"}};
  QTest::newRow("characters beyond 16 bits")
      << QChar(u';') << QStringLiteral("😀;x") << Rows{{QStringLiteral("😀"), "x"}};
  // Empty text leaves one row with one empty cell.
  QTest::newRow("empty text leaves the fixed row alone") << QChar(u';') << "" << Rows{{""}};
}

void TestCellGrid::loadsEveryCharacter() {
  QFETCH(QChar, delimiter);
  QFETCH(QString, text);
  QFETCH(Rows, rows);
  CellGrid grid;
  load(grid, delimiter, text);
  QCOMPARE(cellsOf(grid), rows);
}

// The first load gives 7 columns and 3 rows. "p;q\nr" then shrinks the grid to 2 columns and pads
// "r". In the last load the final "\n" starts no line, so only the empty line before it becomes a
// second row, and columns 3 to 6 come back empty.
void TestCellGrid::narrowerLoadLeavesNoStaleCells() {
  CellGrid grid;
  load(grid, u';', "a;b;c;d;e;f;g\n1;2;3;4;5;6;7\nx;y;z;w;v;u;t");
  QCOMPARE(grid.ColCount(), 7);
  load(grid, u';', "p;q\nr");
  QCOMPARE(cellsOf(grid), (Rows{{"p", "q"}, {"r", ""}}));
  // Widening again brings no old cell back.
  load(grid, u';', "1;2;3;4;5;6\n\n");
  QCOMPARE(cellsOf(grid), (Rows{{"1", "2", "3", "4", "5", "6"}, {"", "", "", "", "", ""}}));
}

// With saving off, row 0 keeps h1 to h3, the single line fills row 1, and the older second data
// row is gone.
void TestCellGrid::loadKeepsTheFixedRowUnlessSaved() {
  CellGrid grid;
  load(grid, u';', "h1;h2;h3\nold;old;old\nold;old;old");
  grid.setSaveFixedRows(false);
  grid.LoadFromCSV("a;b;c");
  QCOMPARE(cellsOf(grid), (Rows{{"h1", "h2", "h3"}, {"a", "b", "c"}}));
}

// With two rows loaded, at 2 appends after the last row, at 3 is ignored and count 0 inserts
// nothing. New rows are empty and as wide as the grid.
void TestCellGrid::insertRows_data() {
  QTest::addColumn<int>("at");
  QTest::addColumn<int>("count");
  QTest::addColumn<Rows>("rows");
  QTest::newRow("one at the top") << 0 << 1 << Rows{{"", ""}, {"a", "b"}, {"c", "d"}};
  QTest::newRow("two at the top") << 0 << 2 << Rows{{"", ""}, {"", ""}, {"a", "b"}, {"c", "d"}};
  QTest::newRow("between") << 1 << 1 << Rows{{"a", "b"}, {"", ""}, {"c", "d"}};
  QTest::newRow("at the end") << 2 << 1 << Rows{{"a", "b"}, {"c", "d"}, {"", ""}};
  QTest::newRow("beyond the end does nothing") << 3 << 1 << Rows{{"a", "b"}, {"c", "d"}};
  QTest::newRow("none") << 0 << 0 << Rows{{"a", "b"}, {"c", "d"}};
}

void TestCellGrid::insertRows() {
  QFETCH(int, at);
  QFETCH(int, count);
  QFETCH(Rows, rows);
  CellGrid grid;
  load(grid, u';', "a;b\nc;d");
  grid.InsertRows(at, count);
  QCOMPARE(cellsOf(grid), rows);
}

void TestCellGrid::clearAllEmptiesTheFixedRowToo() {
  CellGrid grid;
  load(grid, u';', "a;b;c\nd;e;f");
  grid.ClearAll();
  QCOMPARE(cellsOf(grid), (Rows{{"", "", ""}, {"", "", ""}}));
}

// setRowCount(0) still leaves the fixed row, so one row remains.
void TestCellGrid::rowCountKeepsTheFixedRow() {
  CellGrid grid;
  load(grid, u';', "a;b");
  QCOMPARE(grid.RowCount(), 1);
  grid.setRowCount(3);
  QCOMPARE(cellsOf(grid), (Rows{{"a", "b"}, {"", ""}, {"", ""}}));
  grid.setRowCount(0);
  QCOMPARE(cellsOf(grid), (Rows{{"a", "b"}}));
}

// BeginUpdate calls nest: updates stay off until the matching number of EndUpdate calls, and an
// extra EndUpdate leaves them on.
void TestCellGrid::repaintsOnceAtTheOutermostEndUpdate() {
  CellGrid grid;
  grid.BeginUpdate();
  grid.BeginUpdate();
  load(grid, u';', "a;b");
  QVERIFY(!grid.table()->updatesEnabled());
  grid.EndUpdate();
  QVERIFY(!grid.table()->updatesEnabled());
  grid.EndUpdate();
  QVERIFY(grid.table()->updatesEnabled());
  grid.EndUpdate(); // one too many changes nothing
  QVERIFY(grid.table()->updatesEnabled());
}

// The first load, with "\nlast", runs inside an update block; the second runs outside it.
// InsertRows(0, 1) then pushes the loaded line into row 1, so row 0 is empty and column c of row 1
// holds the number c.
void TestCellGrid::aWideLineLoadsWhole() {
  // Cell by cell work that grows with the columns already there would take minutes here.
  constexpr int cells = 300'000;
  QStringList fields;
  for (int i = 0; i < cells; ++i)
    fields << QString::number(i);
  QElapsedTimer watchdog;
  watchdog.start();

  CellGrid grid;
  grid.BeginUpdate();
  grid.ClearAll();
  load(grid, u';', fields.join(u';') + QStringLiteral("\nlast"));
  grid.InsertRows(0, 1);
  grid.EndUpdate();
  grid.ClearAll();
  load(grid, u';', fields.join(u';'));
  grid.InsertRows(0, 1);

  QVERIFY2(watchdog.elapsed() < 20'000, "loading one wide line hangs");
  QCOMPARE(grid.ColCount(), cells);
  QCOMPARE(grid.RowCount(), 2);
  for (const int column : {0, 1, cells / 2, cells - 1}) {
    QCOMPARE(grid.Cells(column, 0), QString());
    QCOMPARE(grid.Cells(column, 1), QString::number(column));
  }
  // Like the fixed row, the last column's header shows no number.
  QCOMPARE(grid.table()->model()->headerData(cells - 1, Qt::Horizontal).toString(), QString());
}

BRELLIN_TEST_MAIN(TestCellGrid)
#include "tst_cellgrid.moc"
