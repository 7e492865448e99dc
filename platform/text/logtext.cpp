/*
 * Reads stored log text back as UTF-16 and measures rows: 8-bit text is widened through its byte
 * map, and a line ends where the next row of the same text starts, less its break.
 */
#include "logtext.h"

QString LogText::mid(qsizetype start, qsizetype length) const {
  if (wide())
    return units.mid(start, length);
  QString out(length, Qt::Uninitialized);
  auto *dst = reinterpret_cast<char16_t *>(out.data());
  const auto *src = reinterpret_cast<const uchar *>(bytes.constData()) + start;
  for (qsizetype i = 0; i < length; ++i)
    dst[i] = byteMap[src[i]];
  return out;
}

qsizetype lineLength(const LogText &text, const LogRow *rows, qsizetype count, qsizetype index) {
  const LogRow &row = rows[index];
  // The last row of a text, or one followed by another text's row, runs to the text's end.
  const qsizetype next = index + 1 < count && rows[index + 1].text == row.text
                             ? qsizetype(rows[index + 1].start)
                             : text.size();
  const qsizetype end =
      text.wide()
          ? lineEnd(reinterpret_cast<const char16_t *>(text.units.constData()), row.start, next)
          : lineEnd(text.bytes.constData(), row.start, next);
  return end - row.start;
}
