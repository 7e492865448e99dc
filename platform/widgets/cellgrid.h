#pragma once

#include <QString>
#include <QWidget>

class QTableWidget;

// A table of text cells with one fixed row at the top (row 0, which stays in view and
// through which the columns are resized) and no fixed column. Rows are counted with the
// fixed row included: row 1 is the first row under it. Cells are editable; what is typed
// stays in the cell and goes nowhere else.
//
// It loads separated text (LoadFromCSV): each line becomes a row and each field between two
// delimiters a cell. Every character reaches its cell unchanged: double quotes are
// ordinary characters, so a field is exactly the text between its delimiters, and no
// quote can join lines or hide a delimiter.
class CellGrid : public QWidget {
  Q_OBJECT
public:
  explicit CellGrid(QWidget *parent = nullptr);

  // Repainting is held from the first BeginUpdate to the matching EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  void setDelimiter(QChar delimiter) { m_delimiter = delimiter; }

  // When true, a load fills the grid from row 0, the fixed row included; when false the
  // fixed row keeps its cells and the text starts in row 1.
  void setSaveFixedRows(bool on) { m_saveFixedRows = on; }

  // Empties every cell, the fixed row's included; the numbers of rows and columns stay.
  void ClearAll();
  // Loads separated text. Lines end at CR, LF or CR LF; a line break at the very end
  // ends the last line and starts no empty one. The grid takes as many rows as the text
  // has lines (and at least the fixed row) and as many columns as the widest line has
  // fields (at least one), so no cell of an earlier, larger load stays in view.
  void LoadFromCSV(const QString &text);
  // Inserts `count` empty rows before row `at` (0 to RowCount()).
  void InsertRows(int at, int count);

  int RowCount() const;
  void setRowCount(int rows); // at least 1: the fixed row always exists
  int ColCount() const;
  QString Cells(int column, int row) const; // empty outside the grid

  QTableWidget *table() const { return m_table; }

private:
  void setColumns(int columns);
  void setCell(int column, int row, const QString &text);
  // Tells the views that any cell may have changed, after cells were set quietly.
  void announceCells();

  QTableWidget *m_table = nullptr;
  QChar m_delimiter = u',';
  bool m_saveFixedRows = false;
  int m_updateDepth = 0;
};
