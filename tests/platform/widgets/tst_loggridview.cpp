// The grid of ten million rows: keyboard moves stop or wrap at the ends, a click makes the
// cell current, a reset to a few rows and back leaves no row out of range, and positions and
// cells agree at the very bottom, where rows times their height no longer fits an int.
#include "loggridview.h"
#include "testsupport.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

constexpr int tenMillion = 10'000'000;

// Any number of rows, none of them stored; remembers the rows the view asked to show.
class CountingModel : public QAbstractTableModel {
public:
  explicit CountingModel(int rows) : m_rows(rows) {}
  void setRows(int rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
  }
  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : m_rows;
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : 3;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    lowestAsked = qMin(lowestAsked, index.row());
    highestAsked = qMax(highestAsked, index.row());
    return QStringLiteral("%1,%2").arg(index.row()).arg(index.column());
  }
  mutable int lowestAsked = std::numeric_limits<int>::max();
  mutable int highestAsked = -1;

private:
  int m_rows;
};

} // namespace

class TestLogGridView : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<CountingModel> m_model;
  std::unique_ptr<LogGridView> m_grid;

  QModelIndex cell(int row, int column) const { return m_model->index(row, column); }
  bool inView(const QModelIndex &index) const {
    return m_grid->viewport()->rect().contains(m_grid->visualRect(index));
  }

private slots:
  void init() {
    m_model = std::make_unique<CountingModel>(tenMillion);
    m_grid = std::make_unique<LogGridView>();
    m_grid->setModel(m_model.get());
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    m_grid->setRowHeight(20);
    m_grid->resize(400, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->setFocus();
  }

  void cleanup() {
    m_grid.reset();
    m_model.reset();
  }

  void keyMoves_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");

    const int last = tenMillion - 1;
    const Qt::KeyboardModifiers none;
    QTest::newRow("up at the top stays") << 0 << 1 << int(Qt::Key_Up) << none << 0 << 1;
    QTest::newRow("down at the bottom stays")
        << last << 1 << int(Qt::Key_Down) << none << last << 1;
    QTest::newRow("down") << 5 << 1 << int(Qt::Key_Down) << none << 6 << 1;
    QTest::newRow("left at the first column stays")
        << 5 << 0 << int(Qt::Key_Left) << none << 5 << 0;
    QTest::newRow("right at the last column stays")
        << 5 << 2 << int(Qt::Key_Right) << none << 5 << 2;
    QTest::newRow("home goes to the row's first cell")
        << 5 << 2 << int(Qt::Key_Home) << none << 5 << 0;
    QTest::newRow("end goes to the row's last cell")
        << 5 << 0 << int(Qt::Key_End) << none << 5 << 2;
    QTest::newRow("ctrl+home goes to the first cell")
        << 5 << 2 << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << 0;
    QTest::newRow("ctrl+end goes to the last cell")
        << 5 << 0 << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << last << 2;
    // The viewport holds (300 less the header) / 20 whole rows: 13 with any usual header.
    QTest::newRow("page down moves a page") << 0 << 1 << int(Qt::Key_PageDown) << none << -1 << 1;
    QTest::newRow("page down near the end stops at the last row")
        << last - 2 << 1 << int(Qt::Key_PageDown) << none << last << 1;
    QTest::newRow("page up near the top stops at the first row")
        << 2 << 1 << int(Qt::Key_PageUp) << none << 0 << 1;
    QTest::newRow("tab at a row's end goes to the next row")
        << 5 << 2 << int(Qt::Key_Tab) << none << 6 << 0;
    QTest::newRow("tab at the last cell starts over")
        << last << 2 << int(Qt::Key_Tab) << none << 0 << 0;
    QTest::newRow("typing does not search") << 5 << 1 << int(Qt::Key_7) << none << 5 << 1;
    QTest::newRow("backtab at the first cell goes to the last")
        << 0 << 0 << int(Qt::Key_Backtab) << none << last << 2;
  }

  void keyMoves() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    if (toRow < 0) // a page below the start
      toRow = row + m_grid->viewport()->height() / m_grid->rowHeight();
    m_grid->setCurrentIndex(cell(row, column));
    QTest::keyClick(m_grid.get(), Qt::Key(key), modifiers);
    QCOMPARE(m_grid->currentIndex(), cell(toRow, toColumn));
    QVERIFY(m_grid->selectionModel()->isSelected(cell(toRow, toColumn)));
    QVERIFY(inView(m_grid->currentIndex()));
    QVERIFY(m_grid->hasFocus()); // Tab moved within the grid, not out of it
  }

  // Right and Tab follow the columns as they are shown, after one is moved.
  void movesFollowMovedColumns() {
    m_grid->horizontalHeader()->moveSection(2, 0); // shown: 2, 0, 1
    m_grid->setCurrentIndex(cell(3, 2));
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    QCOMPARE(m_grid->currentIndex(), cell(3, 0));
    QTest::keyClick(m_grid.get(), Qt::Key_End);
    QCOMPARE(m_grid->currentIndex(), cell(3, 1));
    QTest::keyClick(m_grid.get(), Qt::Key_Tab);
    QCOMPARE(m_grid->currentIndex(), cell(4, 2));
  }

  void clicks() {
    QSignalSpy clicked(m_grid.get(), &QAbstractItemView::clicked);
    QSignalSpy doubleClicked(m_grid.get(), &QAbstractItemView::doubleClicked);
    m_grid->scrollToBottom();
    const QModelIndex target = cell(tenMillion - 3, 1);
    QVERIFY(inView(target));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(target).center());
    QCOMPARE(m_grid->currentIndex(), target);
    QCOMPARE(m_grid->selectionModel()->selectedIndexes(), QModelIndexList{target});
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].value<QModelIndex>(), target);

    // A double click is a click and a second press.
    const QModelIndex other = cell(tenMillion - 1, 2);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(other).center());
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(other).center());
    QCOMPARE(m_grid->currentIndex(), other);
    QCOMPARE(doubleClicked.size(), 1);
    QCOMPARE(doubleClicked[0][0].value<QModelIndex>(), other);

    // Below the last column nothing is hit: the current cell stays.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      QPoint(m_grid->horizontalHeader()->length() + 5, 5));
    QCOMPARE(m_grid->currentIndex(), other);
  }

  // From ten million rows to three and back: no current row, scroll position or painted row
  // is left beyond the rows there are, and the keys go on from a valid row.
  void resetToFewRowsAndBack() {
    m_grid->setCurrentIndex(cell(0, 1));
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_grid->currentIndex().row(), tenMillion - 1);
    QCOMPARE(m_grid->topRow(), m_grid->verticalScrollBar()->maximum());

    m_model->setRows(3);
    const QModelIndex current = m_grid->currentIndex();
    QVERIFY(!current.isValid() || current.row() < 3);
    QCOMPARE(m_grid->verticalScrollBar()->maximum(), 0);
    QCOMPARE(m_grid->topRow(), 0);
    QCOMPARE(m_grid->indexAt(QPoint(5, 5)), cell(0, 0));
    QVERIFY(!m_grid->indexAt(QPoint(5, 3 * m_grid->rowHeight() + 5)).isValid());
    m_model->highestAsked = -1;
    m_grid->viewport()->repaint();
    QCOMPARE(m_model->highestAsked, 2);
    QTest::keyClick(m_grid.get(), Qt::Key_Down); // from no current cell: the first
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_grid->currentIndex(), cell(2, 2));

    m_model->setRows(tenMillion);
    QVERIFY(!m_grid->currentIndex().isValid() || m_grid->currentIndex().row() == 2);
    QCOMPARE(m_grid->verticalScrollBar()->maximum(),
             tenMillion - m_grid->viewport()->height() / m_grid->rowHeight());
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QVERIFY(m_grid->currentIndex().isValid());
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_grid->currentIndex().row(), tenMillion - 1);
    QVERIFY(inView(m_grid->currentIndex()));
  }

  // At the bottom of ten million rows every cell in view is found where it is drawn, and
  // painting asks only for the rows in view.
  void positionsAgreeAtTheBottom() {
    m_grid->scrollToBottom();
    const int page = m_grid->viewport()->height() / m_grid->rowHeight();
    QCOMPARE(m_grid->topRow(), tenMillion - page);
    for (int row = m_grid->topRow(); row < tenMillion; ++row)
      for (int column = 0; column < 3; ++column) {
        const QRect rect = m_grid->visualRect(cell(row, column));
        QVERIFY(m_grid->viewport()->rect().contains(rect));
        QCOMPARE(m_grid->indexAt(rect.topLeft()), cell(row, column));
        QCOMPARE(m_grid->indexAt(rect.bottomRight()), cell(row, column));
      }
    const QRect last = m_grid->visualRect(cell(tenMillion - 1, 0));
    QVERIFY(!m_grid->indexAt(last.bottomLeft() + QPoint(0, 2)).isValid());
    QVERIFY(m_grid->visualRect(cell(0, 0)).bottom() < 0); // far above, still a rect

    m_model->lowestAsked = std::numeric_limits<int>::max();
    m_model->highestAsked = -1;
    m_grid->viewport()->repaint();
    QCOMPARE(m_model->lowestAsked, m_grid->topRow());
    QCOMPARE(m_model->highestAsked, tenMillion - 1);

    // In the middle: the rows wholly or partly in view.
    m_grid->scrollTo(cell(5000, 0), QAbstractItemView::PositionAtTop);
    m_model->lowestAsked = std::numeric_limits<int>::max();
    m_model->highestAsked = -1;
    m_grid->viewport()->repaint();
    QCOMPARE(m_model->lowestAsked, 5000);
    QCOMPARE(m_model->highestAsked,
             5000 + (m_grid->viewport()->height() - 1) / m_grid->rowHeight());
  }
};

BRELLIN_TEST_MAIN(TestLogGridView)
#include "tst_loggridview.moc"
