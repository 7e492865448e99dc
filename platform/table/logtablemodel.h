#pragma once

#include "formatsettings.h"
#include "virtualtable.h"

#include <QAbstractTableModel>

// The grid's data source: the visible rows of a VirtualTable in five columns, date, user,
// key_, value_ and line, titled with their field names. Cells are read from the table
// when the view asks for them; nothing is kept per row.
class LogTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  LogTableModel(VirtualTable *table, FormatSettings settings, QObject *parent = nullptr);

  VirtualTable *table() const { return m_table; }
  // The field a (logical) column shows: the grid's selected field after a click.
  static FieldId columnField(int column);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  void reset();

  VirtualTable *m_table;
  FormatSettings m_settings;
  int m_rows = 0; // as of the table's last reset: the view never sees a row count change
                  // it was not told about, even while the table is being refilled
};
