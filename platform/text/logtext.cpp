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
