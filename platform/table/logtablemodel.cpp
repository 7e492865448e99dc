#include "logtablemodel.h"

#include "datetimetext.h"

#include <array>

namespace {
constexpr std::array<FieldId, 5> columns{FieldId::date, FieldId::user, FieldId::key_,
                                         FieldId::value_, FieldId::line};
}

LogTableModel::LogTableModel(VirtualTable *table, FormatSettings settings, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_settings(std::move(settings)),
      m_rows(int(table->visibleCount())) {
  connect(m_table, &VirtualTable::rowsReset, this, &LogTableModel::reset);
}

FieldId LogTableModel::columnField(int column) { return columns.at(column); }

int LogTableModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_rows;
}

int LogTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(columns.size());
}

QVariant LogTableModel::data(const QModelIndex &index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() >= int(columns.size()))
    return QVariant();
  // While the table's views are switched off (DisableControls) its rows may already be
  // gone: such rows show empty.
  if (index.row() >= m_table->visibleCount())
    return QVariant();
  const FieldId field = columns[index.column()];
  if (field == FieldId::date)
    return datetime::dateTimeToStr(m_table->visibleDateMs(index.row()), m_settings);
  return m_table->visibleText(index.row(), field);
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= int(columns.size()))
    return QAbstractTableModel::headerData(section, orientation, role);
  return VirtualTable::fieldName(columns[section]);
}

// Every row may hold another line after the table's reset, so the view is reset rather
// than told of rows added or removed; a view keeping nothing per row pays nothing per row.
void LogTableModel::reset() {
  beginResetModel();
  m_rows = int(m_table->visibleCount());
  endResetModel();
}
