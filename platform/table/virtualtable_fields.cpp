/*
 * Splits a row's line into fields at the separator, reading only as far as the field asked for
 * needs. textRef gives a stored text's pointers with no line yet; LineSplitter then finds field
 * starts one separator at a time, and fieldStarts keeps up to five of them once. fieldSpan turns
 * those starts into a field's extent, searching for an end only for the fifth field.
 */
#include "virtualtable_fields.h"

#include "filterscan.h"

#include <algorithm>

namespace {

constexpr char16_t separator = u'|';

// The next separator in [from, end) (from the text's start), or `end`.
qsizetype nextSeparator(const LineRef &line, qsizetype from, qsizetype end) {
  if (line.wide)
    return filterscan::find(line.units, from, end, separator);
  if (line.sepByte >= 0)
    return filterscan::find(line.bytes, from, end, uchar(line.sepByte));
  // An 8-bit text with no single separator byte: each byte is read through the byte map.
  while (from < end && line.byteMap[line.bytes[from]] != separator)
    ++from;
  return from;
}

} // namespace

int separatorByte(const LogText &text) {
  if (text.wide())
    return -1;
  int byte = -1;
  for (int b = 0; b < 256; ++b)
    if (text.byteMap[b] == separator) {
      // A second byte that also maps to the separator: no one byte stands for it, so the byte-map
      // path is used.
      if (byte >= 0)
        return -1;
      byte = b;
    }
  return byte;
}

LineRef textRef(const StoredText &stored) {
  const LogText &text = *stored.text;
  LineRef line;
  line.wide = text.wide();
  if (line.wide) {
    line.units = reinterpret_cast<const char16_t *>(text.units.constData());
  } else {
    line.bytes = reinterpret_cast<const uchar *>(text.bytes.constData());
    line.byteMap = text.byteMap;
    line.sepByte = stored.sepByte;
    line.byteSlot = stored.byteSlot;
  }
  return line;
}

void LineSplitter::findStarts(int fields) {
  const qsizetype end = m_line.start + m_line.length;
  // Field 0 needs no separator: it starts where the line does.
  if (m_known == 0) {
    m_bound[0] = m_line.start;
    m_known = 1;
  }
  while (m_known < fields && !m_atEnd) {
    const qsizetype sep = nextSeparator(m_line, m_next, end);
    if (sep >= end) {
      // Kept so that later calls do not search the rest of the line again.
      m_atEnd = true;
      break;
    }
    m_bound[m_known++] = sep + 1;
    m_next = sep + 1;
  }
}

bool LineSplitter::fieldStart(int index, qsizetype &start) {
  findStarts(index + 1);
  if (index >= m_known)
    return false;
  start = m_bound[index];
  return true;
}

bool LineSplitter::field(int index, qsizetype &start, qsizetype &length) {
  findStarts(index + 2); // field k ends where field k + 1 starts, less the separator
  if (index >= m_known) {
    start = length = 0;
    return false;
  }
  start = m_bound[index];
  // Example: line "a|b" at 0 gives bounds 0 and 2; field 0 ends at 2 - 1 = 1, length 1, and field
  // 1 runs to the line's end.
  const qsizetype end = index + 1 < m_known ? m_bound[index + 1] - 1 : m_line.start + m_line.length;
  length = end - start;
  return true;
}

FieldStarts fieldStarts(const LineRef &line) {
  LineSplitter splitter(line);
  FieldStarts starts;
  while (starts.count < lineFieldCount &&
         splitter.fieldStart(starts.count, starts.start[starts.count]))
    ++starts.count;
  return starts;
}

void fieldSpan(const LineRef &line, const FieldStarts &starts, int index, qsizetype limit,
               qsizetype &start, qsizetype &length) {
  start = length = 0;
  if (index >= starts.count)
    return;
  start = starts.start[index];
  const qsizetype lineEnd = line.start + line.length;
  if (index + 1 < starts.count) {
    length = std::min(starts.start[index + 1] - 1 - start, limit);
  } else if (index + 1 < lineFieldCount) {
    length = std::min(lineEnd - start, limit); // the line's last field
  } else {
    // Example: with limit 10 and a fifth field of 1000 units, only 10 units are searched, so the
    // length is at most 10.
    const qsizetype searchEnd = lineEnd - start > limit ? start + limit : lineEnd;
    length = nextSeparator(line, start, searchEnd) - start;
  }
}
