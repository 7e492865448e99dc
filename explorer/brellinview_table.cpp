#include "brellinview.h"

#include "loggridview.h"
#include "logtablemodel.h"
#include "virtualtable.h"

#include <QHeaderView>

namespace {
constexpr int gridColumnWidths[] = {92, 77, 306, 342, 50};
} // namespace

// key_ and value_ show a key or value on one line: every carriage return becomes a space.
// The table hands over only the start of the field that it keeps, however long the value.
QString Tacc_explorer_::transactionCalcFields(const QString &stored) {
  QString shown = stored;
  shown.replace(QChar(u'\r'), QChar(u' '));
  return shown;
}

// The data source joins the table to the grid. It is made anew when the date settings
// change, since it shows dates under them.
void Tacc_explorer_::attachGridModel() {
  LogTableModel *old = transactionS;
  QItemSelectionModel *oldSelection = tlist->selectionModel();
  transaction->setFormatSettings(m_formatSettings);
  transactionS = new LogTableModel(transaction, m_formatSettings, this);
  transactionS->setObjectName(QStringLiteral("transactionS"));
  tlist->setModel(transactionS);
  delete oldSelection;
  delete old;
  for (int column = 0; column < int(std::size(gridColumnWidths)); ++column)
    tlist->setColumnWidth(column, gridColumnWidths[column]);
  // Keyboard moves make the moved-to row the table's current row, as clicks do.
  connect(tlist->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid() && current.row() != transaction->currentIndex())
              transaction->setCurrentIndex(current.row());
          });
}

void Tacc_explorer_::followTableCurrent(qsizetype visibleIndex) {
  const QModelIndex current = tlist->currentIndex();
  if (visibleIndex < 0 || visibleIndex >= transactionS->rowCount() ||
      (current.isValid() && current.row() == visibleIndex))
    return;
  const int column =
      current.isValid() ? current.column() : tlist->horizontalHeader()->logicalIndex(0);
  tlist->setCurrentIndex(transactionS->index(int(visibleIndex), column));
}
