#include "logtext.h"

#include <QByteArrayView>
#include <algorithm>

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

bool LogText::contains(qsizetype start, qsizetype length, QStringView needle) const {
  if (wide())
    return QStringView(units).sliced(start, length).contains(needle);
  // The needle in this text's bytes, when each of its code units has exactly one byte that
  // stands for it (as ASCII has in every code page): then a plain byte search finds it.
  QByteArray encoded;
  bool oneByteEach = true;
  for (const QChar unit : needle) {
    const auto first = std::find(byteMap, byteMap + 256, unit.unicode());
    if (first == byteMap + 256)
      return false; // no byte of this text stands for it
    oneByteEach =
        oneByteEach && std::find(first + 1, byteMap + 256, unit.unicode()) == byteMap + 256;
    encoded += char(first - byteMap);
  }
  const auto *text = reinterpret_cast<const uchar *>(bytes.constData()) + start;
  if (oneByteEach)
    return QByteArrayView(text, length).contains(encoded);
  for (qsizetype at = 0; at + needle.size() <= length; ++at) {
    qsizetype matched = 0;
    while (matched < needle.size() && byteMap[text[at + matched]] == needle[matched].unicode())
      ++matched;
    if (matched == needle.size())
      return true;
  }
  return false;
}

qsizetype lineLength(const LogText &text, const LogRow *rows, qsizetype count, qsizetype index) {
  const LogRow &row = rows[index];
  const qsizetype next = index + 1 < count && rows[index + 1].text == row.text
                             ? qsizetype(rows[index + 1].start)
                             : text.size();
  const qsizetype end =
      text.wide()
          ? lineEnd(reinterpret_cast<const char16_t *>(text.units.constData()), row.start, next)
          : lineEnd(text.bytes.constData(), row.start, next);
  return end - row.start;
}
