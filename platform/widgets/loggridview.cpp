/*
 * Lays out and paints a table model as a grid of equal-height rows under a horizontal header, with
 * the vertical scroll bar counting rows and the horizontal one counting pixels. The header holds
 * all column geometry: widths, visual order, hiding and the horizontal offset are read from it,
 * and its resize, move and count signals lead to updateGeometries and a repaint. updateGeometries
 * sets the viewport margin, the header's geometry and both scroll ranges, and runs again after
 * every model change that reaches setModel, reset, rowsInserted or rowsRemoved. Painting, hit
 * testing, selection regions and column fitting only visit rows from topRow to about one page
 * below it.
 */
#include "loggridview.h"

#include "hoverheader.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <limits>

namespace {
// The horizontal bar's single step, in pixels: one arrow click or wheel step moves the columns by
// this much.
constexpr int pixelsPerHorizontalStep = 20;
} // namespace

// The row height starts as the font's line height plus 4 pixels; setRowHeight changes it later.
LogGridView::LogGridView(QWidget *parent)
    : QAbstractItemView(parent), m_header(new HoverHeaderView(Qt::Horizontal, this)),
      m_rowHeight(fontMetrics().height() + 4) {
  // With no focus of its own the header never takes the arrow keys that moveCursor handles for the
  // grid.
  m_header->setFocusPolicy(Qt::NoFocus);
  // A change to any section moves columns under the cells, so the scroll ranges and header
  // geometry are recomputed and the whole viewport is repainted.
  const auto relayOut = [this] {
    updateGeometries();
    viewport()->update();
  };
  connect(m_header, &QHeaderView::sectionResized, this, relayOut);
  connect(m_header, &QHeaderView::sectionMoved, this, relayOut);
  connect(m_header, &QHeaderView::sectionCountChanged, this, relayOut);
  connect(m_header, &QHeaderView::geometriesChanged, this, relayOut);
  // The handle's logical section index is passed on, and fitColumn sizes that column to its title
  // and the rows in view.
  connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &LogGridView::fitColumn);
}

// The header outlives this part of the grid: what it signals while the rest is taken down
// (it is hidden, its geometry changes) must not reach the grid.
LogGridView::~LogGridView() { disconnect(m_header, nullptr, this, nullptr); }

// The old model's rowsRemoved connection is dropped first, so a model no longer shown cannot
// resize the scroll range.
void LogGridView::setModel(QAbstractItemModel *newModel) {
  disconnect(m_rowsRemoved);
  m_header->setModel(newModel);
  QAbstractItemView::setModel(newModel);
  // Only removals need a connection of their own: inserted rows reach rowsInserted and a reset
  // reaches reset, both of which call updateGeometries.
  m_rowsRemoved =
      connect(model(), &QAbstractItemModel::rowsRemoved, this, &LogGridView::updateGeometries);
  updateGeometries();
}

void LogGridView::setRowHeight(int height) {
  // Every row computation divides by the height, so it is kept at least 1: setRowHeight(0) gives
  // 1-pixel rows.
  m_rowHeight = qMax(1, height);
  updateGeometries();
  viewport()->update();
}

int LogGridView::columnWidth(int column) const { return m_header->sectionSize(column); }

void LogGridView::setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }

// The bar's value is a row number, not a pixel offset: a value of 500 puts row 500 at the top of
// the viewport.
int LogGridView::topRow() const { return verticalScrollBar()->value(); }

// Only the top-level rows under rootIndex count; with no model there are none.
int LogGridView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// A partly shown row does not count: 95 pixels of viewport with 20-pixel rows gives 4, and a
// viewport shorter than a row still gives 1, so paging always moves.
int LogGridView::pageRows() const { return qMax(1, viewport()->height() / m_rowHeight); }

// Walks visual positions and returns a visual index; a start outside 0 to count-1, such as -1 left
// of the first column, returns -1 at once.
int LogGridView::shownColumn(int from, int step) const {
  for (int visual = from; visual >= 0 && visual < m_header->count(); visual += step)
    if (!m_header->isSectionHidden(m_header->logicalIndex(visual)))
      return visual;
  return -1;
}

// moveCursor works in visual positions while the model is indexed by logical column, so the column
// is translated here.
QModelIndex LogGridView::cell(int row, int visualColumn) const {
  return model()->index(row, m_header->logicalIndex(visualColumn), rootIndex());
}

QRect LogGridView::visualRect(const QModelIndex &index) const {
  // Indexes of another model or parent, and cells of hidden columns, get an empty rectangle.
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      isIndexHidden(index))
    return QRect();
  // Rows far out of view would lie beyond the reach of an int: they are kept just out of it.
  constexpr qint64 farthest = std::numeric_limits<int>::max() / 2;
  // Example: with 20-pixel rows, topRow 0 and row 200000000 the product is 4000000000, past the
  // int range, so it is formed in qint64 and clamped to INT_MAX / 2; rows above the top get
  // negative y.
  const qint64 top = qBound(-farthest, qint64(index.row() - topRow()) * m_rowHeight, farthest);
  // The cell leaves its right and bottom pixel to the grid lines.
  return QRect(m_header->sectionViewportPosition(index.column()), int(top),
               m_header->sectionSize(index.column()) - 1, m_rowHeight - 1);
}

QModelIndex LogGridView::indexAt(const QPoint &point) const {
  // Integer division rounds towards zero, so without this check y = -5 would map to the top row.
  if (point.y() < 0)
    return QModelIndex();
  // Example: topRow 100, rows of 20 pixels and y = 45 give row 102; the sum is taken in qint64 so
  // it cannot overflow before the row count check.
  const qint64 row = qint64(topRow()) + point.y() / m_rowHeight;
  const int column = m_header->logicalIndexAt(point.x());
  if (row >= rowCount() || column < 0)
    return QModelIndex();
  return model()->index(int(row), column, rootIndex());
}

void LogGridView::scrollTo(const QModelIndex &index, ScrollHint hint) {
  // A hidden or foreign index leaves both scroll bars as they are.
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      isIndexHidden(index))
    return;
  const int row = index.row();
  const int top = topRow();
  const int page = pageRows();
  int newTop = top;
  // Example with a page of 10 and top 50: for EnsureVisible row 45 gives top 45, row 65 gives 56
  // so that it is the last whole row, and row 55 stays put; PositionAtCenter puts row 100 at top
  // 95. The scroll bar clamps results below 0 or past its range.
  switch (hint) {
  case EnsureVisible:
    if (row < top)
      newTop = row;
    else if (row - top >= page)
      newTop = row - page + 1;
    break;
  case PositionAtTop:
    newTop = row;
    break;
  case PositionAtBottom:
    newTop = row - page + 1;
    break;
  case PositionAtCenter:
    newTop = row - page / 2;
    break;
  }
  verticalScrollBar()->setValue(newTop);

  // The cell's right edge comes into view, then its left edge, which wins when the cell is
  // wider than the viewport.
  const int left = m_header->sectionPosition(index.column());
  const int right = left + m_header->sectionSize(index.column());
  int offset = horizontalScrollBar()->value();
  // Example: viewport 300 wide at offset 0 and a column spanning 250 to 400 give offset 100.
  if (right > offset + viewport()->width())
    offset = right - viewport()->width();
  if (left < offset)
    offset = left;
  horizontalScrollBar()->setValue(offset);
}

void LogGridView::reset() {
  // Any number of rows may have come or gone, so the scroll range and header follow;
  // updateGeometries reads only the row count.
  QAbstractItemView::reset();
  updateGeometries();
}

void LogGridView::rowsInserted(const QModelIndex &parent, int start, int end) {
  // The vertical range grows with the new rows.
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
}

// Left and Right follow the header's on-screen order; rows are clamped at the ends, and only Tab
// and Shift+Tab wrap. With no rows or every column hidden the result is invalid, and with no
// current cell any key lands on the top-left shown cell.
QModelIndex LogGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const int lastRow = rowCount() - 1;
  const int firstColumn = shownColumn(0, 1);
  const int lastColumn = shownColumn(m_header->count() - 1, -1);
  if (lastRow < 0 || firstColumn < 0)
    return QModelIndex();
  const QModelIndex current = currentIndex();
  if (!current.isValid())
    return cell(0, firstColumn);

  int row = current.row();
  int column = m_header->visualIndex(current.column());
  const bool control = modifiers & Qt::ControlModifier;
  switch (cursorAction) {
  case MoveUp:
    row = qMax(0, row - 1);
    break;
  case MoveDown:
    row = qMin(lastRow, row + 1);
    break;
  case MovePageUp:
    row = qMax(0, row - pageRows());
    break;
  case MovePageDown:
    // Summed in qint64 so that a row near the int limit plus a page cannot overflow.
    row = int(qMin<qint64>(lastRow, qint64(row) + pageRows()));
    break;
  case MoveLeft:
    // Example: with visual columns 0, 2 and 3 shown and the cursor on 2, the step lands on 0; at
    // the first shown column the search gives -1 and qMax keeps the cursor there.
    column = qMax(firstColumn, shownColumn(column - 1, -1));
    break;
  case MoveRight:
    // At the last shown column there is no next one and the cursor stays.
    if (const int next = shownColumn(column + 1, 1); next >= 0)
      column = next;
    break;
  case MoveHome:
    // Home and End change only the column; with Ctrl held they also go to the first or last row.
    column = firstColumn;
    row = control ? 0 : row;
    break;
  case MoveEnd:
    column = lastColumn;
    row = control ? lastRow : row;
    break;
  // Tab goes on along the row, then to the next row's first cell; past the last cell it
  // starts over at the first.
  case MoveNext:
    if (const int next = shownColumn(column + 1, 1); next >= 0) {
      column = next;
    } else {
      column = firstColumn;
      row = row < lastRow ? row + 1 : 0;
    }
    break;
  // The mirror of MoveNext: before the first cell of a row it goes to the previous row's last
  // cell, and from the top-left cell it wraps to the last row.
  case MovePrevious:
    if (const int previous = shownColumn(column - 1, -1); previous >= 0) {
      column = previous;
    } else {
      column = lastColumn;
      row = row > 0 ? row - 1 : lastRow;
    }
    break;
  }
  return cell(row, column);
}

// Positions in the viewport count from its top row: rows are scrolled whole, and ten
// million rows of pixels would not fit an int.
int LogGridView::verticalOffset() const { return 0; }

// The header's offset is set from the horizontal bar in scrollContentsBy, so both agree.
int LogGridView::horizontalOffset() const { return m_header->offset(); }

bool LogGridView::isIndexHidden(const QModelIndex &index) const {
  // Only whole columns can be hidden; rows never are.
  return m_header->isSectionHidden(index.column());
}

void LogGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
  const QRect area = rect.normalized();
  // Both corners of the rubber band must land on a cell: one past the last row or column selects
  // nothing.
  const QModelIndex topLeft = indexAt(area.topLeft());
  const QModelIndex bottomRight = indexAt(area.bottomRight());
  if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid())
    return;
  // The band spans visual columns, so after columns are moved it selects what lies between the
  // corners on screen: with logical order 2, 0, 1 and corners on columns 2 and 1, all three are
  // selected, each shown column as its own range.
  const int first = m_header->visualIndex(topLeft.column());
  const int last = m_header->visualIndex(bottomRight.column());
  QItemSelection cells;
  for (int visual = qMin(first, last); visual <= qMax(first, last); ++visual) {
    const int column = m_header->logicalIndex(visual);
    if (!m_header->isSectionHidden(column))
      cells.select(model()->index(topLeft.row(), column, rootIndex()),
                   model()->index(bottomRight.row(), column, rootIndex()));
  }
  selectionModel()->select(cells, command);
}

QRegion LogGridView::visualRegionForSelection(const QItemSelection &selection) const {
  const int top = topRow();
  // Example: top 100 and a page of 10 keep rows 100 to 110 of a range, so a selection of millions
  // of rows gives at most a page of rectangles per column.
  const int bottom = top + pageRows(); // the row partly in view below the last whole one
  QRegion region;
  for (const QItemSelectionRange &range : selection) {
    if (!range.isValid() || range.parent() != rootIndex())
      continue;
    const int first = qMax(range.top(), top);
    const int last = qMin(range.bottom(), bottom);
    if (first > last)
      continue;
    // Each rectangle covers whole cells including their grid-line pixels; ranges of another parent
    // are skipped above.
    for (int column = range.left(); column <= range.right(); ++column)
      if (!m_header->isSectionHidden(column))
        region += QRect(m_header->sectionViewportPosition(column), (first - top) * m_rowHeight,
                        m_header->sectionSize(column), (last - first + 1) * m_rowHeight);
  }
  return region;
}

void LogGridView::updateGeometries() {
  // The header sits in the viewport's top margin; when hidden the margin is 0 and the rows start
  // at the top.
  const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
  if (viewportMargins().top() != headerHeight)
    setViewportMargins(0, headerHeight, 0, 0);
  const QRect area = viewport()->geometry();
  // The header lies just above the viewport and has its width, so its sections line up with the
  // cells below.
  m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

  QScrollBar *columns = horizontalScrollBar();
  // Example: a header 900 pixels long over a viewport 300 wide gives a range of 0 to 600 and a
  // page of 300.
  columns->setRange(0, qMax(0, m_header->length() - area.width()));
  columns->setPageStep(area.width());
  columns->setSingleStep(pixelsPerHorizontalStep);
  // Set last, once the horizontal bar has come or gone: the rows wholly in view decide.
  const int page = pageRows();
  QScrollBar *rows = verticalScrollBar();
  // Example: 1000 rows and a page of 25 give a range of 0 to 975, so the last row can reach the
  // bottom but never scroll above it.
  rows->setRange(0, qMax(0, rowCount() - page));
  rows->setPageStep(page);
  rows->setSingleStep(1);
  QAbstractItemView::updateGeometries();
}

void LogGridView::scrollContentsBy(int dx, int dy) {
  // The header takes the bar's value rather than moving by dx, so it cannot drift from the cells.
  m_header->setOffset(horizontalScrollBar()->value());
  // Rows scroll whole, so any vertical move repaints everything; a horizontal move alone shifts
  // the pixels and paints only the uncovered strip.
  if (dy != 0)
    viewport()->update();
  else
    viewport()->scroll(dx, 0);
}

// The widest of the column's title and its cells in view.
void LogGridView::fitColumn(int column) {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int width = m_header->sectionSizeHint(column);
  // Only rows in view are measured, so the cost does not depend on the row count: topRow 40 and a
  // page of 10 measure rows 40 to 50, fewer when the model ends sooner.
  const int end = qMin<qint64>(rowCount(), qint64(topRow()) + pageRows() + 1);
  for (int row = topRow(); row < end; ++row) {
    const QModelIndex index = model()->index(row, column, rootIndex());
    // The extra pixel is the one visualRect leaves to the grid line.
    width = qMax(width, itemDelegateForIndex(index)->sizeHint(option, index).width() + 1);
  }
  m_header->resizeSection(column, width);
}

void LogGridView::paintEvent(QPaintEvent *event) {
  const int headerCount = m_header->count();
  const int top = topRow();
  const QRect area = event->rect();
  // Example: top 100, 20-pixel rows and an exposed strip from y 30 to 69 paint rows 101 to 103;
  // the row count caps the last row.
  const int firstRow = top + qMax(0, area.top()) / m_rowHeight;
  const int lastRow = int(qMin<qint64>(rowCount() - 1, qint64(top) + area.bottom() / m_rowHeight));
  if (headerCount == 0 || firstRow > lastRow)
    return;
  int firstVisual = m_header->visualIndexAt(area.left());
  int lastVisual = m_header->visualIndexAt(area.right());
  // visualIndexAt gives -1 outside the sections: on the left this starts at the first column, on
  // the right it runs to the last one, so an area reaching past the last column still covers it.
  firstVisual = firstVisual < 0 ? 0 : firstVisual;
  lastVisual = lastVisual < 0 ? headerCount - 1 : lastVisual;

  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex current = currentIndex();
  // Focus may sit on the view or on its viewport; either shows the current cell as focused.
  const bool focused = hasFocus() || viewport()->hasFocus();
  const QItemSelectionModel *selection = selectionModel();
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int visual = firstVisual; visual <= lastVisual; ++visual) {
      const int column = m_header->logicalIndex(visual);
      if (m_header->isSectionHidden(column))
        continue;
      const QModelIndex index = model()->index(row, column, rootIndex());
      // Each cell starts from a fresh copy, so the selected and focus states of one cell do not
      // carry over to the next.
      QStyleOptionViewItem cellOption = option;
      cellOption.rect = visualRect(index);
      if (selection && selection->isSelected(index))
        cellOption.state |= QStyle::State_Selected;
      if (focused && index == current)
        cellOption.state |= QStyle::State_HasFocus;
      if (!(index.flags() & Qt::ItemIsEnabled))
        cellOption.state &= ~QStyle::State_Enabled;
      // The style draws the row panel first and the delegate paints the cell's content over it.
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cellOption, &painter, this);
      itemDelegateForIndex(index)->paint(&painter, cellOption, index);
    }
  }

  // Grid lines on each cell's right and bottom edge, as far as there are cells.
  const QRgb gridColour = QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
  painter.setPen(QColor::fromRgba(gridColour));
  // Horizontal lines fall on each row's last pixel: with 20-pixel rows and the first row at y 0
  // they are at 19, 39 and so on, the pixels visualRect leaves out.
  const int gridTop = (firstRow - top) * m_rowHeight;
  const int gridBottom = (lastRow - top + 1) * m_rowHeight - 1;
  const int gridLeft = m_header->sectionViewportPosition(m_header->logicalIndex(firstVisual));
  const int lastColumn = m_header->logicalIndex(lastVisual);
  const int gridRight =
      m_header->sectionViewportPosition(lastColumn) + m_header->sectionSize(lastColumn) - 1;
  for (int y = gridTop + m_rowHeight - 1; y <= gridBottom; y += m_rowHeight)
    painter.drawLine(gridLeft, y, gridRight, y);
  // Vertical lines fall on each shown column's last pixel; hidden columns get none.
  for (int visual = firstVisual; visual <= lastVisual; ++visual) {
    const int column = m_header->logicalIndex(visual);
    if (m_header->isSectionHidden(column))
      continue;
    const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - 1;
    painter.drawLine(x, gridTop, x, gridBottom);
  }
}
