/*
 * Splits a string into lines at CR LF, a lone CR or a lone LF.
 */
#include "textlines.h"

QStringList splitLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype length = text.size();
  for (qsizetype pos = 0; pos < length; ++pos) {
    const QChar c = text.at(pos);
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(text.mid(start, pos - start));
    // A CR LF is skipped as one break, not two.
    if (c == u'\r' && pos + 1 < length && text.at(pos + 1) == u'\n')
      ++pos;
    start = pos + 1;
  }
  if (start < length)
    lines.append(text.mid(start));
  return lines;
}
