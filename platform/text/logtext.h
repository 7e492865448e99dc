#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// The text of one log file, read whole and kept once, in the narrowest form that holds it:
// single bytes with a 256-entry table to UTF-16 code units (files in a single-byte code
// page, and UTF-8 files that hold only ASCII), or UTF-16 code units (everything else).
// Rows point into it; nothing copies a line's text until a field is fetched.
struct LogText {
  QString path;                      // the file's full path: the rows' `filename`
  QByteArray bytes;                  // the 8-bit text, when byteMap is set
  const char16_t *byteMap = nullptr; // byte -> UTF-16 code unit (static table)
  QString units;                     // the 16-bit text, when byteMap is null

  bool wide() const { return byteMap == nullptr; }
  qsizetype size() const { return wide() ? units.size() : bytes.size(); }
  QChar at(qsizetype i) const {
    return wide() ? units.at(i) : QChar(byteMap[static_cast<uchar>(bytes.at(i))]);
  }
  // Code units [start, start + length) as a QString.
  QString mid(qsizetype start, qsizetype length) const;
  // Whether code units [start, start + length) hold `needle`; searched where they lie, so
  // hundreds of megabytes cost no copy.
  bool contains(qsizetype start, qsizetype length, QStringView needle) const;
};

// One log line as a row: where its line starts and the date and time it was given. A row
// keeps no length: its line runs to where the next row of its text starts, or to the text's
// end, less the line break there (LF, CR LF or a lone CR). So the rows of a text are added
// in the text's order, and a text ends with the break of its last row's line (or that line).
struct LogRow {
  qint64 dateMs; // milliseconds since 30 December 1899 00:00
  quint32 text;  // index of the row's LogText in its table
  quint32 start; // first code unit of the line in its LogText
};
static_assert(sizeof(LogRow) == 16, "rows are stored by the ten million");

// The largest text rows can point into: a file is read into texts no larger.
constexpr qsizetype maxTextUnits = qsizetype(1) << 32;

// Where the line from `start` ends when the next line (or the text) begins at `end`: `end`
// less the line break before it.
template <typename Unit> qsizetype lineEnd(const Unit *text, qsizetype start, qsizetype end) {
  if (end > start && text[end - 1] == Unit('\n'))
    --end;
  if (end > start && text[end - 1] == Unit('\r'))
    --end;
  return end;
}

// The length of row `index` of `rows`, all in `text` from row `index` on to the next text's.
qsizetype lineLength(const LogText &text, const LogRow *rows, qsizetype count, qsizetype index);
