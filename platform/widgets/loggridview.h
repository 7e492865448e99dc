#pragma once

#include <QAbstractItemView>

class QHeaderView;

// A grid of cells for a table model of any number of rows, keeping nothing per row: every
// row has the same height, the vertical scroll bar counts rows (ten million rows of pixels
// would not fit an int), and only the rows in view are painted or looked at. Columns have a
// movable, resizable title header (HoverHeaderView) and scroll by pixels. Cells are
// separated by grid lines; the current cell and the selection are the selection model's.
// A model reset costs the same whatever the number of rows.
class LogGridView : public QAbstractItemView {
  Q_OBJECT
public:
  explicit LogGridView(QWidget *parent = nullptr);
  ~LogGridView() override;

  void setModel(QAbstractItemModel *model) override;

  QHeaderView *horizontalHeader() const { return m_header; }
  int rowHeight() const { return m_rowHeight; }
  void setRowHeight(int height);
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  // The row shown at the top of the viewport.
  int topRow() const;

  QRect visualRect(const QModelIndex &index) const override;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint &point) const override;
  // Typing does not look for a cell: with no match the search would read every row.
  void keyboardSearch(const QString &) override {}

public slots:
  void reset() override;

protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex &index) const override;
  void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection &selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent *event) override;
  void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
  int rowCount() const;
  int pageRows() const; // rows wholly in view, at least one
  // The next shown column from visual column `from` in the direction `step` (+1 or -1), or
  // -1 when there is none.
  int shownColumn(int from, int step) const;
  QModelIndex cell(int row, int visualColumn) const;
  void fitColumn(int column); // a double click on a title's edge

  QHeaderView *m_header;
  int m_rowHeight;
  QMetaObject::Connection m_rowsRemoved;
};
