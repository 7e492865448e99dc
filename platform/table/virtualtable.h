#pragma once

#include "formatsettings.h"
#include "logtext.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class VirtualTable;

// The table's fields, in the order of its field definitions, calculated fields last.
enum class FieldId { aa, date, user, key, value, line, filename, key_, value_ };

// A field component: reads one field of the table's current row.
class TableField {
public:
  TableField(const VirtualTable *table, FieldId id) : m_table(table), m_id(id) {}
  FieldId id() const { return m_id; }
  QString FieldName() const;
  QString AsString() const; // empty when the table has no current row
private:
  const VirtualTable *m_table;
  FieldId m_id;
};

// The in-memory table of log rows. Rows are kept in append order as compact records that
// point into per-file texts; the date order and the filtered view are index vectors
// derived from them. Text fields are cut to their sizes when fetched.
class VirtualTable : public QObject {
  Q_OBJECT
public:
  explicit VirtualTable(QObject *parent = nullptr);
  ~VirtualTable() override;

  static QString fieldName(FieldId id);
  static int fieldSize(FieldId id); // code units a text field holds; 0 for no limit

  // The calculated fields: key_ and value_ are what this function makes of the stored key
  // and value when a row is fetched (then cut to their size). It is given only as many of
  // the stored code units as the field holds, so a value of hundreds of megabytes costs no
  // more than a short one: the function must make each code unit of its result from the
  // code units up to it. By default every carriage return becomes a space; the window
  // installs its own handler.
  using CalcFieldsFunction = std::function<QString(const QString &stored)>;
  void setOnCalcFields(CalcFieldsFunction calc);

  // The date and time settings under which `date` is read as text (the system's by default).
  void setFormatSettings(const FormatSettings &settings);

  // Life cycle.
  bool Active() const;
  void Open();
  void Close();
  void Clear(); // drops every row; an open table stays open
  void DisableControls();
  void EnableControls(); // back at zero: views show the rows afresh
  bool ControlsDisabled() const;

  // Appending. A text is added once; its rows are added in append order and each takes
  // its place in date order after every row with an equal date and time. Posting needs an
  // open table; a row that does not lie inside its text is refused (PlatformError). While
  // the controls are disabled the date order is worked out once, when they come back.
  quint32 addText(std::shared_ptr<const LogText> text);
  void appendRows(std::span<const LogRow> rows);
  // Adds `text`, then `rows` as its rows, whatever text they name.
  void appendText(std::shared_ptr<const LogText> text, std::span<const LogRow> rows);
  // Drops the rows from `rows` on and the texts from `texts` on: what was added of a file
  // that turns out not to read whole. Needs the controls disabled.
  void truncate(qsizetype rows, qsizetype texts);
  qsizetype textCount() const;

  // What a row costs in memory besides its text, once it is shown: its record (LogRow), its
  // place in the date order and in the filtered view, the scratch of the merge or the filter
  // that makes them (one at a time), and 8 bytes that the measured peak of a load of short
  // lines takes beyond those (the grid keeps nothing per row). The memory checks of a load
  // count this figure.
  static constexpr qint64 memoryPerRow = 16 + 3 * 4 + 8;
  // A hint that about `rows` more rows are coming: room for them is set aside at once, so
  // that adding does not copy the rows again and again as they grow. Room never written
  // takes address space only, no memory. Posting more than the hint still works.
  void reserveRows(qsizetype rows);
  // The rows there is room for: adding beyond them moves every row to a larger room, the
  // old and the new held at once.
  qsizetype rowCapacity() const;

  // All rows stored, and the rows shown (in date order, through the filter).
  qsizetype RecordCount() const;
  qsizetype visibleCount() const;
  QString visibleText(qsizetype visibleIndex, FieldId id) const;
  qint64 visibleDateMs(qsizetype visibleIndex) const;
  // The full path of the file a shown row came from: `filename` uncut.
  QString visibleFilePath(qsizetype visibleIndex) const;
  // The first `maxLength` code units of a shown row's key or value, and in `length` how
  // many the field holds: a field of hundreds of megabytes need not be copied whole.
  QString visibleTextStart(qsizetype visibleIndex, FieldId id, qsizetype maxLength,
                           qsizetype &length) const;
  // Whether a shown row's whole key or value holds `needle`, searched without a copy.
  bool visibleTextContains(qsizetype visibleIndex, FieldId id, QStringView needle) const;

  // The current row, as a visible index; -1 when no row is shown.
  qsizetype currentIndex() const;
  void setCurrentIndex(qsizetype visibleIndex);

  // The filter: an expression and a switch, kept through Clear, Close and Open. Setting
  // either applies it at once (the first matching row becomes current); an expression
  // that does not parse throws FilterSyntaxError and leaves the filter as it was. An
  // empty expression lets every row through.
  QString Filter() const;
  void setFilter(const QString &expression);
  bool Filtered() const;
  void setFiltered(bool on);

signals:
  // The shown rows changed as a whole (a refresh ended, the filter changed).
  void rowsReset();
  void currentChanged(qsizetype visibleIndex);

private:
  void refreshView(); // date order if stale, then the filter; the first row becomes current
  void notifyReset(); // tells the views, unless the controls are disabled

  struct Impl;
  std::unique_ptr<Impl> d;
};
