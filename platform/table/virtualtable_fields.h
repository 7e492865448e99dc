#pragma once

#include "logtext.h"

#include <memory>
#include <span>

// A row's line is split into its fields at "|" only when a field is read, the way the
// program's getToken splits: field n runs from after separator n - 1 to separator n (or
// the line's end); a field past the last separator is empty; fields after the fifth are
// never looked at.

// A text as the table keeps it, with what reading its rows needs.
struct StoredText {
  std::shared_ptr<const LogText> text;
  int sepByte = -1;   // separatorByte(*text)
  int byteSlot = -1;  // 8-bit texts: the slot of their lower-casing table in the filter
  qsizetype size = 0; // text->size()
};

// How a text writes the separator: the one byte that stands for "|" in an 8-bit text, or
// -1 when that is not a single byte (the bytes are then read through the byte map).
int separatorByte(const LogText &text);

// One row's line where it lies in its text.
struct LineRef {
  bool wide = false;
  const uchar *bytes = nullptr;    // the 8-bit text, or
  const char16_t *units = nullptr; // the 16-bit text, when wide
  const char16_t *byteMap = nullptr;
  int sepByte = -1;
  int byteSlot = 0;
  qsizetype start = 0; // from the text's start
  qsizetype length = 0;
};
LineRef textRef(const StoredText &text); // no line yet: start and length 0

// Row `index` of `rows` (the table's rows in append order) in `text`, its text as textRef
// gives it, of `textSize` code units: where its line starts and how long it is. A row keeps
// no length; its line ends where the next row of the same text starts, or where the text
// does, less the line break there (logtext.h).
inline LineRef lineIn(LineRef text, qsizetype textSize, std::span<const LogRow> rows,
                      size_t index) {
  const LogRow &row = rows[index];
  const qsizetype next = index + 1 < rows.size() && rows[index + 1].text == row.text
                             ? qsizetype(rows[index + 1].start)
                             : textSize;
  text.start = qsizetype(row.start);
  text.length =
      (text.wide ? lineEnd(text.units, text.start, next) : lineEnd(text.bytes, text.start, next)) -
      text.start;
  return text;
}

// The same, looking the row's text up in `texts`.
inline LineRef lineOf(std::span<const StoredText> texts, std::span<const LogRow> rows,
                      size_t index) {
  const StoredText &text = texts[rows[index].text];
  return lineIn(textRef(text), text.size, rows, index);
}

// The code units the table's `user` field holds of field 2: the filter tests no more of
// it than the grid shows.
constexpr qsizetype userFieldSize = 100;

constexpr int lineFieldCount = 5; // time, user, key, value, line

// Where a line's fields start, as far as the line holds them. Finding them reads the line
// up to the fifth field's start and no further; a field's length then needs no more reading,
// except for the fifth field, which ends at the next separator.
struct FieldStarts {
  qsizetype start[lineFieldCount] = {}; // from the text's start
  int count = 0;                        // fields the line holds
};
FieldStarts fieldStarts(const LineRef &line);

// Field `index` of `line`: its start, and its length counted no further than `limit` code
// units (so at most `limit`). A field the line does not hold is empty.
void fieldSpan(const LineRef &line, const FieldStarts &starts, int index, qsizetype limit,
               qsizetype &start, qsizetype &length);

// Finds a line's fields one separator at a time, only as far as a field asked for needs.
class LineSplitter {
public:
  explicit LineSplitter(const LineRef &line) : m_line(line), m_next(line.start) {}
  // Field `index` (from 0): false when the line does not hold it (it is then empty).
  bool field(int index, qsizetype &start, qsizetype &length);
  // Where field `index` starts, without looking for its end.
  bool fieldStart(int index, qsizetype &start);

private:
  void findStarts(int fields); // the starts of the first `fields` fields, as far as they go

  const LineRef &m_line;
  qsizetype m_next;                      // where the search for the next separator goes on
  qsizetype m_bound[lineFieldCount + 1]; // m_bound[k]: where field k starts
  int m_known = 0;                       // fields whose start is known
  bool m_atEnd = false;                  // every separator of the line (up to the fifth) is known
};
