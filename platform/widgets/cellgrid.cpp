#include "cellgrid.h"

#include "textlines.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int rowHeight = 22;
constexpr int designColumnWidths[] = {122, 122, 121, 121, 121};

// The fixed row: the table's column header, so that it stays in view while the rows
// scroll and its section edges resize the columns. Drawn with a gradient.
class FixedRowHeader : public QHeaderView {
public:
  explicit FixedRowHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    QFont fixedFont(QStringLiteral("Consolas"));
    fixedFont.setStyleHint(QFont::TypeWriter);
    fixedFont.setPixelSize(11);
    setFont(fixedFont);
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultSectionSize(designColumnWidths[2]);
    setFixedHeight(rowHeight);
  }

protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
    painter->save();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor(0xFC, 0xFC, 0xFC));
    gradient.setColorAt(1, QColor(0xD6, 0xD6, 0xD6));
    painter->fillRect(rect, gradient);
    painter->setPen(QColor(0xA0, 0xA0, 0xA0));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
  }
};

} // namespace

CellGrid::CellGrid(QWidget *parent) : QWidget(parent) {
  m_table = new QTableWidget(this);
  m_table->setHorizontalHeader(new FixedRowHeader(m_table));
  m_table->verticalHeader()->hide(); // no fixed column
  m_table->verticalHeader()->setMinimumSectionSize(1);
  m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
  m_table->setShowGrid(true);
  QFont cellFont(QStringLiteral("Arial"));
  cellFont.setStyleHint(QFont::SansSerif);
  cellFont.setPixelSize(13);
  m_table->setFont(cellFont);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_table);
  setFocusProxy(m_table);

  // The design: the fixed row and one row under it, five columns.
  setColumns(int(std::size(designColumnWidths)));
  for (int column = 0; column < ColCount(); ++column)
    m_table->setColumnWidth(column, designColumnWidths[column]);
  setRowCount(2);
}

void CellGrid::BeginUpdate() {
  if (m_updateDepth++ == 0)
    m_table->setUpdatesEnabled(false);
}

void CellGrid::EndUpdate() {
  if (m_updateDepth > 0 && --m_updateDepth == 0)
    m_table->setUpdatesEnabled(true); // repaints once, now
}

void CellGrid::ClearAll() {
  m_table->clearContents();
  {
    const QSignalBlocker quiet(m_table->model());
    for (int column = 0; column < ColCount(); ++column)
      setCell(column, 0, QString());
  }
  announceCells();
}

void CellGrid::LoadFromCSV(const QString &text) {
  const QStringList lines = splitLines(text);
  std::vector<QStringList> rows;
  rows.reserve(lines.size());
  qsizetype widest = 1;
  for (const QString &line : lines) {
    rows.push_back(line.split(m_delimiter, Qt::KeepEmptyParts));
    widest = std::max(widest, rows.back().size());
  }

  const int first = m_saveFixedRows ? 0 : 1;
  BeginUpdate();
  m_table->clearContents();
  setColumns(int(widest));
  setRowCount(first + int(rows.size()));
  {
    const QSignalBlocker quiet(m_table->model());
    if (m_saveFixedRows)
      for (int column = 0; column < ColCount(); ++column)
        setCell(column, 0, QString());
    for (size_t r = 0; r < rows.size(); ++r)
      for (int column = 0; column < rows[r].size(); ++column)
        setCell(column, first + int(r), rows[r].at(column));
  }
  announceCells();
  EndUpdate();
}

void CellGrid::InsertRows(int at, int count) {
  if (count <= 0 || at < 0 || at > RowCount())
    return;
  if (at > 0) {
    for (int i = 0; i < count; ++i)
      m_table->insertRow(at - 1);
    return;
  }
  // Before the fixed row: its cells move down into the first new table row, and the
  // fixed row itself becomes one of the empty rows.
  for (int i = 0; i < count; ++i)
    m_table->insertRow(0);
  {
    const QSignalBlocker quiet(m_table->model());
    for (int column = 0; column < ColCount(); ++column) {
      setCell(column, count, Cells(column, 0));
      setCell(column, 0, QString());
    }
  }
  announceCells();
}

int CellGrid::RowCount() const { return m_table->rowCount() + 1; }

void CellGrid::setRowCount(int rows) { m_table->setRowCount(std::max(rows, 1) - 1); }

int CellGrid::ColCount() const { return m_table->columnCount(); }

QString CellGrid::Cells(int column, int row) const {
  if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount())
    return {};
  const QTableWidgetItem *item =
      row == 0 ? m_table->horizontalHeaderItem(column) : m_table->item(row - 1, column);
  return item ? item->text() : QString();
}

void CellGrid::setColumns(int columns) {
  m_table->setColumnCount(columns);
  // A column without a header item would show its number in the fixed row.
  const QSignalBlocker quiet(m_table->model());
  for (int column = 0; column < columns; ++column)
    if (!m_table->horizontalHeaderItem(column))
      m_table->setHorizontalHeaderItem(column, new QTableWidgetItem);
}

void CellGrid::announceCells() {
  // Cell by cell, the table would announce every change and the views would answer each
  // one (some microseconds a cell): filled quietly, the cells are announced once.
  QAbstractItemModel *model = m_table->model();
  if (ColCount() > 0)
    emit model->headerDataChanged(Qt::Horizontal, 0, ColCount() - 1);
  if (ColCount() > 0 && model->rowCount() > 0)
    emit model->dataChanged(model->index(0, 0),
                            model->index(model->rowCount() - 1, ColCount() - 1));
}

void CellGrid::setCell(int column, int row, const QString &text) {
  if (row == 0) {
    // A new item rather than setText on the old one: a changed header item is looked up
    // among all the header items, which would make filling a wide fixed row quadratic.
    m_table->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    return;
  }
  if (QTableWidgetItem *item = m_table->item(row - 1, column))
    item->setText(text);
  else if (!text.isEmpty())
    m_table->setItem(row - 1, column, new QTableWidgetItem(text));
}
