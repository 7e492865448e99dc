#pragma once

// Builds small tables for the tests: lines of text, stored as the loader stores them
// (one LogText per file, 8-bit through a byte map or 16-bit), one row per line.

#include "logtext.h"
#include "virtualtable.h"

#include <QStringList>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

// A single-byte code page: ASCII, and Greek letters where ISO 8859-7 has them.
inline const char16_t *greekByteMap() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = b >= 0xB4 && b <= 0xFE ? char16_t(b + 0x2D0) : char16_t(b);
    return t;
  }();
  return table.data();
}

enum class Width { bytes, units };

// Whether the single-byte code page holds every unit of the text.
inline bool fitsBytes(const QString &text) {
  for (QChar c : text) {
    bool found = false;
    for (int b = 0; b < 256 && !found; ++b)
      found = greekByteMap()[b] == c.unicode();
    if (!found)
      return false;
  }
  return true;
}

// Adds one text holding `lines` (joined by CR LF, as in a file) and adds one row per
// line, dated dates[i] (or all at `date` when `dates` is empty).
inline void addLines(VirtualTable &table, const QStringList &lines, Width width,
                     const QString &path = QStringLiteral("/logs/2022_11_14.log"),
                     const std::vector<qint64> &dates = {}, qint64 date = 0) {
  auto text = std::make_shared<LogText>();
  text->path = path;
  QString all;
  std::vector<LogRow> rows;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    LogRow row{};
    row.dateMs = dates.empty() ? date : dates[size_t(i)];
    row.start = quint32(all.size());
    rows.push_back(row);
    all += lines[i] + QStringLiteral("\r\n");
  }
  if (width == Width::units) {
    text->units = all;
  } else {
    text->byteMap = greekByteMap();
    for (QChar c : all) {
      int byte = -1;
      for (int b = 0; b < 256 && byte < 0; ++b)
        if (greekByteMap()[b] == c.unicode())
          byte = b;
      if (byte < 0)
        throw std::invalid_argument("the test's code page cannot hold the text");
      text->bytes.append(char(byte));
    }
  }
  const quint32 index = table.addText(std::move(text));
  for (LogRow &row : rows)
    row.text = index;
  table.appendRows(rows);
}

// The `aa` of every visible row, in the order shown.
inline QStringList visibleAa(const VirtualTable &table) {
  QStringList out;
  for (qsizetype i = 0; i < table.visibleCount(); ++i)
    out << table.visibleText(i, FieldId::aa);
  return out;
}
